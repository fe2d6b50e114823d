/*
 * Checks what MacroNameSet::scan reports about a template: which names it holds, which "%" words
 * match no name, and where each name stands. The first two tests compare with hand-written tables,
 * the last two with a plain search over 20000 generated texts each. Names are told apart by index,
 * their position in the array the set is built from, so indexOf, bitOf and the masks from begun()
 * all depend on the order of kNames.
 */
#include "templates/macro_name_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/short_text_operations.h"

namespace ostrel {
namespace {

const ShortText kDaysPast("%DPAST");
const ShortText kDaysRemaining("%DREMAIN");
const ShortText kDayWord("%DRTOKEN");
const ShortText kHoursPast("%HPAST");
const ShortText kBar("%PROGRESS1");
const ShortText kQuote("%QUOTE");
const ShortText* const kNames[] = {&kDaysPast,  &kDaysRemaining, &kDayWord,
                                   &kHoursPast, &kBar,           &kQuote};
// Objects in one file are initialised in order of definition, so the names must stay above the set
// built from them.
const MacroNameSet kSet(kNames);

// Compares addresses, not text: kQuote itself gives 5, but a copy of it would not be found and
// would give 6, the length of the array.
int indexOf(const ShortText& name) {
  return static_cast<int>(std::find(std::begin(kNames), std::end(kNames), &name) -
                          std::begin(kNames));
}

// Both long patterns are 255 characters: 249 + 6 ends exactly with a whole name, while 250 + 5
// stops one letter short of one.
TEST(MacroNameSet, TellsWhichNamesATemplateHoldsWhateverTheirCase) {
  const struct {
    std::string pattern;
    // Must be a reference, since indexOf looks for the address of the very object listed in
    // kNames.
    const ShortText& name;
    bool held;
  } cases[] = {
      {"Left: %dremain %DrToKeN", kDaysRemaining, true},
      {"Left: %dremain %DrToKeN", kDayWord, true},
      {"%DREMAINDER", kDaysRemaining, true},
      {"%%DPAST", kDaysPast, true},
      {"%DPAS", kDaysPast, false},
      {"%D PAST", kDaysPast, false},
      {"DPAST", kDaysPast, false},
      {"%PROGRESS1 and %progress1", kBar, true},
      {"%PROGRESS2", kBar, false},
      {std::string(249, 'x') + "%HPAST", kHoursPast, true},
      {std::string(250, '%') + "%HPAS", kHoursPast, false},
      {"\xE4PAST %\xC4PAST", kDaysPast, false},  // only ASCII letters fold
      {"", kDaysPast, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kSet.scan(c.pattern).holds(indexOf(c.name)), c.held)
        << "'" << c.pattern << "' holds '" << c.name.view() << "'";
  }
}

// kBar at index 4 gives 0x10. "%D" begins the names at 0, 1 and 2, so its expected mask below is
// 7.
std::uint32_t bitOf(const ShortText& name) {
  return std::uint32_t{1} << indexOf(name);
}

TEST(MacroNameSet, NamesTheLettersWhereNoMacroStands) {
  struct Case {
    std::string_view pattern;
    // Each "%" with letters where no name stands, and the names those letters begin.
    std::vector<std::pair<std::string_view, std::uint32_t>> unknown;
  };
  const Case cases[] = {
      {"%DREMAIN and %dpast", {}},
      {"%DREMIAN left", {{"%DREMIAN", 0}}},
      {"%DREMAINDER counts as %DREMAIN", {}},  // the name stands, letters after it or not
      {"%PROGRESS3 and %prog", {{"%PROGRESS", bitOf(kBar)}, {"%prog", bitOf(kBar)}}},
      {"%DREM%", {{"%DREM", bitOf(kDaysRemaining)}}},
      {"%D or %dr",
       {{"%D", bitOf(kDaysPast) | bitOf(kDaysRemaining) | bitOf(kDayWord)},
        {"%dr", bitOf(kDaysRemaining) | bitOf(kDayWord)}}},
      {"%PROGRESSES", {{"%PROGRESSES", 0}}},  // longer than the name it starts like
      {"50% done, 100%", {}},                 // no letter after the %
      {"%%QUOTE%x%Y9", {{"%x", 0}, {"%Y", 0}}},
      {"%a %b %c %e %f", {{"%a", 0}, {"%b", 0}, {"%c", 0}, {"%e", 0}}},  // the first four
      {"%", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    TemplateScan scan = kSet.scan(c.pattern);
    std::vector<std::pair<std::string_view, std::uint32_t>> unknown;
    for (int index = 0; index < scan.unknownCount(); ++index)
      unknown.emplace_back(scan.unknown(index), scan.begun(index));
    // Vectors compare element by element, so the unknown words must also come in the order they
    // stand in the pattern.
    EXPECT_EQ(unknown, c.unknown);
  }
}

// What the scan holds is what a plain search of the upper-cased text finds.
TEST(MacroNameSet, AgreesWithASearchOfTheUpperCasedText) {
  // Names form across pieces, as in "%D" + "past". Only %DPAST and %DREMAIN can arise this way;
  // for the other four names both sides must answer no.
  const std::vector<std::string> pieces = {"%", "%D", "%d", "PAST", "past", "REMAIN", "a", "\xE1"};
  std::mt19937 engine(20240315);
  for (int round = 0; round < 20000; ++round) {
    std::string pattern;
    std::size_t length = engine() % 256;
    while (pattern.size() < length)
      pattern += pieces[engine() % pieces.size()];
    // The last piece may overshoot the drawn length, as 254 + "REMAIN" gives 260. Scan and search
    // therefore both read `text`, not `pattern`, and judge the same characters.
    const ShortText text(pattern);
    const TemplateScan scan = kSet.scan(text.view());
    for (const ShortText* name : kNames) {
      ASSERT_EQ(scan.holds(indexOf(*name)),
                testing::findText(*name, testing::upperCaseAscii(text)) != 0)
          << "round " << round << ": '" << text.view() << "' holds '" << name->view() << "'";
    }
  }
}

// The places are those of a plain search at each "%", and they are complete unless a "%" has
// two names standing at it or there are more than the scan keeps.
TEST(MacroNameSet, PlacesEachNameWhereItStands) {
  // This name begins "%DPAST", so a text with "%DPAST" has two names standing at one "%", the case
  // where the places are incomplete.
  const ShortText oneLetter("%D");
  const ShortText digit("%P1");
  const ShortText* const names[] = {&oneLetter, &kDaysPast, &digit, &kQuote};
  const MacroNameSet set(names);
  const std::vector<std::string> pieces = {"%", "%D", "%d", "PAST", "%P", "1", "%quote", "\xE1"};
  std::mt19937 engine(20241222);
  for (int round = 0; round < 20000; ++round) {
    std::string pattern;
    const std::size_t length = engine() % 256;
    while (pattern.size() < length)
      pattern += pieces[engine() % pieces.size()];
    const ShortText text(pattern);
    const std::string upper(testing::upperCaseAscii(text).view());
    std::vector<std::pair<std::size_t, int>> expected;
    bool complete = true;
    for (std::size_t at = upper.find('%'); at != std::string::npos; at = upper.find('%', at + 1)) {
      std::vector<int> standing;
      for (int index = 0; index < set.size(); ++index) {
        // compare() shortens the range at the end of the text, so a name cut off there is merely
        // unequal.
        if (upper.compare(at, set.name(index).view().size(), set.name(index).view()) == 0)
          standing.push_back(index);
      }
      complete = complete && standing.size() <= 1;
      // Where two names stand, nothing is recorded: `complete` is already false, and the places
      // are then not compared.
      if (standing.size() == 1)
        expected.emplace_back(at, standing.front());
    }
    complete = complete && expected.size() <= TemplateScan::kMostPlaces;
    const TemplateScan scan = set.scan(text.view());
    SCOPED_TRACE(::testing::Message() << "round " << round << ": '" << text.view() << "'");
    ASSERT_EQ(scan.placesComplete(), complete);
    if (!complete)
      continue;
    std::vector<std::pair<std::size_t, int>> placed;
    for (int place = 0; place < scan.placeCount(); ++place)
      placed.emplace_back(scan.place(place).at, scan.place(place).index);
    ASSERT_EQ(placed, expected);
  }
}

}  // namespace
}  // namespace ostrel
