#include "templates/macro_expansion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/macro_reference.h"
#include "support/short_text_operations.h"

namespace ostrel {
namespace {

std::string str(const ShortText& value) {
  return std::string(value.view());
}

using testing::expandMacroStepByStep;

struct ExpansionCase {
  std::string pattern;
  std::string name;
  std::string value;
  std::string result;
};

// Both ways of expanding, so that the reference used below is itself checked on these cases.
void expectExpansion(const ExpansionCase& c) {
  ShortText fast(c.pattern);
  expandMacro(fast, ShortText(c.name), ShortText(c.value));
  EXPECT_EQ(str(fast), c.result);
  ShortText reference(c.pattern);
  expandMacroStepByStep(reference, ShortText(c.name), ShortText(c.value));
  EXPECT_EQ(str(reference), c.result) << "step by step";
}

TEST(ExpandMacro, ReplacesEveryOccurrence) {
  const ExpansionCase cases[] = {
      {"Left: %DREMAIN", "%DREMAIN", "12", "Left: 12"},
      {"%dpast and %DPast", "%DPAST", "-12", "-12 and -12"},
      {"%D%DPAST", "%DPAST", "5", "%D5"},
      {"%DPASTDPAST", "%DPAST", "5", "5DPAST"},
      {"%DPAST%DPAST%DPAST", "%DPAST", "", ""},
      {"xx%HPASTyy", "%HPAST", "0123456789", "xx0123456789yy"},
      // The name matches regardless of its own case too.
      {"a %DPast b", "%dpast", "1", "a 1 b"},
      // No overlap: the search resumes after the occurrence just replaced.
      {"aaa", "AA", "X", "Xa"},
      {"aaaa", "AA", "X", "XX"},
      {"aAaAa", "aa", "-", "--a"},
      // An inserted value is never searched again, nor across its edges.
      {"%QUOTE", "%QUOTE", "%QUOTE%QUOTE", "%QUOTE%QUOTE"},
      {"%QUO%QUOTETE", "%QUOTE", "", "%QUOTE"},
      {"%QQ", "%Q", "%", "%Q"},
      {"a%QUOTEb", "%QUOTE", "", "ab"},
      {"no macro here", "%DPAST", "1", "no macro here"},
      {"", "%DPAST", "1", ""},
      {"%DPAST", "", "1", "%DPAST"},
      {"", "", "", ""},
      {"%DPAS", "%DPAST", "1", "%DPAS"},
      // Only a to z fold: bytes 32 apart that are no ASCII letters, code page 866 letters among
      // them, match only themselves.
      {"%@ %`", "%`", "1", "%@ 1"},
      {"%[ %{", "%[", "1", "1 %{"},
      {"%\xA4 %\x84", "%\x84", "1", "%\xA4 1"},
      {"%\xC1 %\xE1", "%\xE1", "1", "%\xC1 1"},
      {std::string("a\0%Q\0b", 6), std::string("%q\0", 3), std::string("\0", 1),
       std::string("a\0\0b", 4)},
  };
  for (const ExpansionCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "'" << c.pattern << "' name '" << c.name << "' value '" << c.value << "'");
    expectExpansion(c);
  }
}

TEST(ExpandMacro, KeepsTheFirst255Bytes) {
  const std::string x240(240, 'x');
  const std::string x243(243, 'x');
  const std::string x249(249, 'x');
  const std::string x250(250, 'x');
  const std::string x255(255, 'x');
  const ExpansionCase cases[] = {
      {x249 + "%HPAST", "%HPAST", "12345678", x249 + "123456"},
      {x240 + "%HPAST" + "yyy" + "%HPAST", "%HPAST", "12345678", x240 + "12345678yyy1234"},
      // An occurrence whose replacement would begin beyond byte 255 leaves nothing.
      {"%H" + x243 + "%H%H%H", "%H", "12345", "12345" + x243 + "12345" + "12"},
      {"%Q" + x250 + "zzz", "%Q", "1234", "1234" + x250 + "z"},
      {"%Q" + x250 + "zzz", "%Q", x255, x255},
      {"%Q" + x250 + "zzz", "%Q", "", x250 + "zzz"},
      {x255, "x", "", ""},
      {x255, "x", "yy", std::string(255, 'y')},
      {x250 + "%Q%Q%", "%Q", "", x250 + "%"},
  };
  for (const ExpansionCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pattern.size() << " bytes, name '" << c.name
                                      << "' value '" << c.value << "'");
    expectExpansion(c);
  }
}

TEST(ExpandMacro, BytesCutByOneExpansionStayLost) {
  const std::string x243(243, 'x');
  ShortText text("%QUOTE" + x243 + "%HPAST");
  ASSERT_EQ(text.length(), 255);
  expandMacro(text, ShortText("%HPAST"), ShortText("12345678"));
  EXPECT_EQ(str(text), "%QUOTE" + x243 + "123456");
  expandMacro(text, ShortText("%QUOTE"), ShortText("\""));
  EXPECT_EQ(str(text), "\"" + x243 + "123456");
}

TEST(ExpandMacro, PutsInTheDoubleQuoteForTheQuoteMacro) {
  const struct {
    const char* pattern;
    const char* result;
  } cases[] = {
      {"He said %quote%dpast%Quote", "He said \"%dpast\""},
      {"%QUOTE%QUOTE", "\"\""},
      {"%QUOT", "%QUOT"},
      {"", ""},
  };
  for (const auto& c : cases) {
    ShortText text(c.pattern);
    expandMacro(text, ShortText("%QUOTE"), ShortText("\""));
    EXPECT_EQ(str(text), c.result) << c.pattern;
  }
}

// A fixed sequence (splitmix64), the same with every standard library, and cheap enough that
// the step-by-step reference dominates the run time.
class Random {
 public:
  // Multiplies instead of dividing; the slight bias does not matter here.
  std::uint32_t below(std::uint32_t bound) {
    return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32);
  }

  // `length` bytes made of pieces drawn from `pieces`, the last one cut where the length ends.
  ShortText text(const std::vector<std::string>& pieces, std::uint32_t length) {
    ShortText result;
    while (static_cast<std::uint32_t>(result.length()) < length)
      result.append(pieces[below(static_cast<std::uint32_t>(pieces.size()))]);
    result.truncate(static_cast<int>(length));
    return result;
  }

 private:
  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t mixed = state_;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9u;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBu;
    return mixed ^ (mixed >> 31);
  }

  std::uint64_t state_ = 20240315;
};

TEST(ExpandMacro, AgreesWithTheStepByStepExpansion) {
  // Few distinct pieces, so that names occur, overlap and reappear in values: letters of both
  // cases, bytes that are not letters, and parts of a real macro name.
  const std::vector<std::string> alphabets[] = {
      {"%", "a", "A", "Q"},
      {"a", "A"},
      {"%", "Q", "q", "\xE1", "\xC1", std::string(1, '\0')},
      {"%QUOTE", "%quote", "%QUO", "TE", "%", "x"},
  };
  Random random;
  int reachedTheLimit = 0;
  for (int round = 0; round < 200000; ++round) {
    const std::vector<std::string>& alphabet = alphabets[random.below(4)];
    const std::uint32_t patternLength =
        random.below(2) == 0 ? 230 + random.below(26) : random.below(256);
    const std::uint32_t nameLength = random.below(8) == 0 ? random.below(12) : 1 + random.below(6);
    const std::uint32_t valueLength = random.below(8) == 0 ? random.below(256) : random.below(10);
    const ShortText name = random.text(alphabet, nameLength);
    const ShortText value = random.text(alphabet, valueLength);
    ShortText fast = random.text(alphabet, patternLength);
    ShortText reference = fast;
    expandMacro(fast, name, value);
    expandMacroStepByStep(reference, name, value);
    ASSERT_EQ(str(fast), str(reference))
        << "round " << round << ": name '" << str(name) << "' value '" << str(value) << "'";
    reachedTheLimit += fast.length() == ShortText::kCapacity && value.length() > name.length();
  }
  // The cut at 255 bytes is where the two ways could part; make sure it was reached often.
  EXPECT_GT(reachedTheLimit, 5000);
}

// Fills the names of a set made of `names`, in that order, with the values given to some of
// them, by expandNames.
std::string expandByNames(const std::string& pattern, const std::vector<const ShortText*>& names,
                          const std::vector<std::pair<int, const ShortText*>>& given) {
  const MacroNameSet set(names);
  MacroValues values;
  for (const auto& [index, value] : given)
    values.set(index, *value);
  ShortText text(pattern);
  expandNames(text, set, set.scan(text.view()), values);
  return str(text);
}

TEST(ExpandNames, MakesTheFillsInTheOrderOfTheSet) {
  const ShortText dayName("%DPAST");
  const ShortText shortName("%DP");
  const ShortText quoteName("%QUOTE");
  const ShortText shortQuote("%Q");
  const ShortText digitName("%P1");
  const ShortText shortP("%P");
  const ShortText days("12");
  const ShortText word("\xA4\xAD\xA5\xA9");
  const ShortText quote("\"");
  const ShortText letters("PAST");
  const ShortText one("1");
  const ShortText at("@");
  const ShortText sevens("77777");
  struct Case {
    std::string pattern;
    std::vector<const ShortText*> names;
    std::vector<std::pair<int, const ShortText*>> values;
    std::string result;
  };
  const Case cases[] = {
      {"%quote and %DPAST, %dpast",
       {&dayName, &quoteName},
       {{0, &days}, {1, &quote}},
       "\" and 12, 12"},
      {"%dpast %DP %quote",
       {&dayName, &shortName, &quoteName},
       {{0, &days}, {1, &word}, {2, &quote}},
       "12 \xA4\xAD\xA5\xA9 \""},
      // The first name of the set takes the "%" that both names could take.
      {"%DPAST",
       {&shortName, &dayName},
       {{0, &word}, {1, &days}},
       "\xA4\xAD\xA5\xA9"
       "AST"},
      // A value with letters completes a later name, which is then filled.
      {"%D%Q", {&shortQuote, &dayName}, {{0, &letters}, {1, &days}}, "12"},
      // So does a value with a digit that a later name holds.
      {"%P%Q", {&shortQuote, &digitName}, {{0, &one}, {1, &at}}, "@"},
      // Also where the beginning of the name it completes is a name of the set itself.
      {"%P%Q", {&shortQuote, &digitName, &shortP}, {{0, &one}, {1, &at}, {2, &word}}, "@"},
      {"%%DP", {&quoteName, &shortName}, {{0, &quote}, {1, &letters}}, "%PAST"},
      {"no macro here", {&dayName}, {{0, &days}}, "no macro here"},
      {"%DPAST", {&dayName}, {}, "%DPAST"},
      {"%DPAST %QUOTE", {&dayName, &quoteName}, {{1, &quote}}, "%DPAST \""},
      // The first fill pushes the text past 255 bytes and cuts the name of the second.
      {std::string(245, 'x') + "%Q%DPAST",
       {&shortQuote, &dayName},
       {{0, &sevens}, {1, &days}},
       std::string(245, 'x') + "77777%DPAS"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expandByNames(c.pattern, c.names, c.values), c.result) << c.pattern;
}

TEST(ExpandNames, AgreesWithOneExpansionAfterTheOther) {
  // Names that share a beginning or hold a digit, and long values that reach the cut at 255
  // bytes.
  const std::vector<std::string> patternPieces = {"%",  "%d",   "%D", "%P", "PAST",
                                                  "%q", "past", "a",  "1",  "\xE1"};
  const std::vector<ShortText> names = {ShortText("%DPAST"), ShortText("%DP"),    ShortText("%D"),
                                        ShortText("%PAST"),  ShortText("%Q"),     ShortText("%P1"),
                                        ShortText("%P"),     ShortText("%DPASTA")};
  // Values that let fills be made at once, and values with "%" or letters, or none.
  const std::vector<std::string> plainValues = {
      "1", "-12", "\xA4\xAD", "\"", std::string(40, '7'), std::string(200, '8')};
  const std::vector<std::string> otherValues = {"", "PAST", "x", "%", "%D"};
  Random random;
  int inOneWalk = 0;
  for (int round = 0; round < 50000; ++round) {
    const ShortText pattern = random.text(
        patternPieces, random.below(2) == 0 ? 200 + random.below(56) : random.below(60));
    std::vector<const ShortText*> setNames;
    for (std::uint32_t count = 1 + random.below(5); setNames.size() < count;)
      setNames.push_back(&names[random.below(static_cast<std::uint32_t>(names.size()))]);
    const MacroNameSet set(setNames);
    MacroValues values;
    ShortText reference = pattern;
    for (int index = 0; index < set.size(); ++index) {
      if (random.below(3) == 0)
        continue;
      const std::vector<std::string>& pool = random.below(4) == 0 ? otherValues : plainValues;
      const ShortText value(pool[random.below(static_cast<std::uint32_t>(pool.size()))]);
      values.set(index, value);
      expandMacro(reference, set.name(index), value);
    }
    ShortText expanded = pattern;
    expandNames(expanded, set, set.scan(expanded.view()), values);
    ASSERT_EQ(str(expanded), str(reference)) << "round " << round << ": '" << str(pattern) << "'";
    ShortText walked = pattern;
    if (!fillInOneWalk(walked, set, set.scan(walked.view()), values)) {
      ASSERT_EQ(str(walked), str(pattern)) << "round " << round;
      continue;
    }
    ++inOneWalk;
    ASSERT_EQ(str(walked), str(reference)) << "round " << round << ": '" << str(pattern) << "'";
  }
  // The walk is what this test is about: make sure it was taken often, and refused often.
  EXPECT_GT(inOneWalk, 5000);
  EXPECT_LT(inOneWalk, 45000);
}

TEST(TemplateFill, ANameCanStillStandOnlyWhereHeldOrWhereAnEarlierValueCouldMakeIt) {
  const ShortText dayName("%DPAST");
  const ShortText quoteName("%QUOTE");
  const ShortText digitName("%P1");
  const MacroNameSet set(std::vector<const ShortText*>{&dayName, &quoteName, &digitName});
  struct Case {
    std::string pattern;
    std::string dayValue;  // given to %DPAST when the template holds it
    int index;
    bool stands;
  };
  const Case cases[] = {
      {"%dpast %QUOTE", "12", 1, true},
      {"%DPAST", "12", 1, false},
      // A value of letters, "%" or nothing could bring a later name in.
      {"%DPAST", "QUOTE", 1, true},
      {"%DPAST", "%", 1, true},
      {"%DPAST", "", 1, true},
      // A digit that a later name holds could complete it.
      {"%P%DPAST", "1", 2, true},
      {"%P%DPAST", "2", 2, false},
      {"%P%DPAST", "á", 2, false},
      // Nothing comes before the first name.
      {"%QUOTE", "12", 0, false},
  };
  for (const Case& c : cases) {
    const TemplateScan scan = set.scan(c.pattern);
    TemplateFill fill(set, scan);
    if (scan.holds(0))
      fill.set(0, ShortText(c.dayValue));
    EXPECT_EQ(fill.canStillStand(c.index), c.stands)
        << "'" << c.pattern << "', '" << c.dayValue << "', name " << c.index;
  }
}

}  // namespace
}  // namespace ostrel
