/*
 * Checks parseIntegerField with tables of texts and expected results. Most tables go through
 * expectCases, which reduces each result to an optional value with valueOf and labels failures
 * with the escaped text from shown; one test looks at the reported problem itself. The tables mix
 * texts the plain reader settles with others that need the full parser, so both paths are
 * exercised.
 */
#include "text/integer_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {
namespace {

using namespace std::string_view_literals;

// Texts as plain bytes: "\t" is a tab, "\0" a zero byte, "\xA0" byte 160.
struct Case {
  std::string_view text;
  std::optional<std::int32_t> value;
};

std::string shown(std::string_view bytes) {
  std::string out;
  for (char byte : bytes) {
    // Where char is signed, byte 160 would be negative and the shift below would give a negative
    // index.
    unsigned char value = static_cast<unsigned char>(byte);
    if (value >= 32 && value < 127) {
      out += byte;
    } else {
      out += "\\x";
      out += "0123456789ABCDEF"[value >> 4];
      out += "0123456789ABCDEF"[value & 15];
    }
  }
  return "\"" + out + "\"";
}

// The value, or nullopt when the field reads as no integer.
std::optional<std::int32_t> valueOf(std::string_view text) {
  IntegerField field = parseIntegerField(text);
  // A refused field carries the value 0, so the problem has to be looked at first or "-" would
  // pass for a zero.
  if (field.problem != NumberProblem::none)
    return std::nullopt;
  return field.value;
}

void expectCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(shown(c->text));
    // Comparing optionals keeps a refusal apart from a field that reads as 0.
    EXPECT_EQ(valueOf(c->text), c->value);
  }
}

TEST(ParseIntegerField, SaysWhyAFieldIsNoInteger) {
  // "%102" fails although 2 is a decimal digit, because the prefix sets base 2. The last row shows
  // that the negative decimal limit is one larger than the positive one.
  const std::pair<std::string_view, NumberProblem> cases[] = {
      {"", NumberProblem::noDigits},
      {" -", NumberProblem::noDigits},
      {"$", NumberProblem::noDigits},
      {"12x", NumberProblem::notADigit},
      {"%102", NumberProblem::notADigit},
      {"2147483648", NumberProblem::outOfRange},
      {"$100000000", NumberProblem::outOfRange},
      {"-2147483648", NumberProblem::none},
  };
  for (const auto& [text, problem] : cases)
    EXPECT_EQ(parseIntegerField(text).problem, problem) << shown(text);
}

TEST(ParseIntegerField, ReadsDecimalWithBlanksAndSign) {
  // "007" and "-0" are settled by the plain reader. A plus sign, a blank or a tenth digit, as in
  // "2147483647", sends the text to the full parser.
  const Case cases[] = {
      {"7"sv, 7},
      {"+7"sv, 7},
      {"007"sv, 7},
      {" 7"sv, 7},
      {"\t7"sv, 7},
      {" \t \t7"sv, 7},
      {"  -12"sv, -12},
      {"0"sv, 0},
      {"00"sv, 0},
      {"-0"sv, 0},
      {"+0"sv, 0},
      {"2147483647"sv, 2147483647},
      {"0002147483647"sv, 2147483647},
      {"-2147483648"sv, -2147483647 - 1},
      {"-0002147483648"sv, -2147483647 - 1},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(ParseIntegerField, OtherBasesTakeAny32BitPattern) {
  // The sign is applied to the 32-bit pattern: -$FFFFFFFF is 0 - 4294967295, which wraps to 1, and
  // $80000000 is its own negation.
  const Case cases[] = {
      {"$10"sv, 16},
      {"$FF"sv, 255},
      {"$ff"sv, 255},
      {"x1F"sv, 31},
      {"X1f"sv, 31},
      {"0x1F"sv, 31},
      {"0X1f"sv, 31},
      {"%101"sv, 5},
      {"&17"sv, 15},
      {"$FFFFFFFF"sv, -1},
      {"%11111111111111111111111111111111"sv, -1},
      {"&37777777777"sv, -1},
      {"-$1"sv, -1},
      {"$80000000"sv, -2147483647 - 1},
      {"-$80000000"sv, -2147483647 - 1},
      {"-$FFFFFFFF"sv, 1},
      {"+&7"sv, 7},
      {" -0x10"sv, -16},
      // Leading zeros do not count against the limit.
      {"$00000000FFFFFFFF"sv, -1},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(ParseIntegerField, AZeroByteEndsTheText) {
  // The sv suffix keeps the zero bytes, which a plain literal's length would stop at. " \0" and
  // "7" are separate pieces because "\07" would be one octal escape.
  const Case cases[] = {
      {"5\0x"sv, 5},
      {"0\0"sv, 0},
      {"12\0\0"sv, 12},
      {"\0"sv, std::nullopt},
      {"-\0"sv, std::nullopt},
      {" \0"
       "7"sv,
       std::nullopt},
      {"$\0"
       "1"sv,
       std::nullopt},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(ParseIntegerField, RefusesMalformedTexts) {
  // "\xA0" stands apart from "7" because a hex escape takes in every hex digit that follows.
  // Blanks count only before the sign, so "7 " and "- 7" are refused.
  const Case cases[] = {
      {""sv, std::nullopt},
      {"-"sv, std::nullopt},
      {"+"sv, std::nullopt},
      {"$"sv, std::nullopt},
      {"0x"sv, std::nullopt},
      {"-0x"sv, std::nullopt},
      {" "sv, std::nullopt},
      {"   "sv, std::nullopt},
      {"7 "sv, std::nullopt},
      {"7\t"sv, std::nullopt},
      {"- 7"sv, std::nullopt},
      {"+-7"sv, std::nullopt},
      {"--7"sv, std::nullopt},
      {"$-7"sv, std::nullopt},
      {"$$7"sv, std::nullopt},
      {"12a"sv, std::nullopt},
      {"1e3"sv, std::nullopt},
      {"1.5"sv, std::nullopt},
      {"&8"sv, std::nullopt},
      {"%2"sv, std::nullopt},
      {"$1G"sv, std::nullopt},
      {"0$5"sv, std::nullopt},
      {"\xA0"
       "7"sv,
       std::nullopt},
      {"7\xA0"sv, std::nullopt},
      {"\n7"sv, std::nullopt},
      {"\r7"sv, std::nullopt},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(ParseIntegerField, RefusesValuesBeyondTheLimit) {
  // Most rows lie just past a limit. The twenty nines would not fit 64 bits either, but parsing
  // stops at the tenth digit, where the value first exceeds 2147483647.
  const Case cases[] = {
      {"2147483648"sv, std::nullopt},   {"-2147483649"sv, std::nullopt},
      {"4294967295"sv, std::nullopt},   {"99999999999999999999"sv, std::nullopt},
      {"$100000000"sv, std::nullopt},   {"-$100000000"sv, std::nullopt},
      {"&40000000000"sv, std::nullopt}, {"%111111111111111111111111111111111"sv, std::nullopt},
      {"0x1FFFFFFFF"sv, std::nullopt},
  };
  expectCases(std::begin(cases), std::end(cases));
}

TEST(ParseIntegerField, ReadsAFullLengthText) {
  // Both texts are 255 bytes long: 254 blanks and a digit, then a sign, 250 zeros and four digits.
  // Leading zeros leave the value at 0, so only the last four digits count towards the limit.
  std::string text(254, ' ');
  text += '9';
  EXPECT_EQ(valueOf(text), 9);
  std::string zeros(250, '0');
  EXPECT_EQ(valueOf("-" + zeros + "1234"), -1234);
}

}  // namespace
}  // namespace ostrel
