#include "calendar/date_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>

namespace ostrel {
namespace {

using namespace std::string_view_literals;

TEST(DateField, ReadsThreeIntegerPartsAsWritten) {
  struct Case {
    std::string_view field;
    DateFields expected;
  };
  const Case cases[] = {
      {"1/2/2024", {1, 2, 2024}},
      {" 1/2/2024 ", {1, 2, 2024}},
      {"\t1/2/2024", {1, 2, 2024}},  // the tab is a blank in front of the day
      {"1/ 2/2024", {1, 2, 2024}},
      {"1/2/ 2024", {1, 2, 2024}},
      {"01/02/02024", {1, 2, 2024}},
      {"31/12/1999", {31, 12, 1999}},
      {"0/0/0", {0, 0, 0}},
      {"-1/-1/-1", {-1, -1, -1}},
      {"45/13/2024", {45, 13, 2024}},
      {"+1/$C/%11111101000", {1, 12, 2024}},
      {"-2147483648/$FFFFFFFF/2147483647", {-2147483647 - 1, -1, 2147483647}},
      // A zero byte ends an integer part; what follows it up to the "/" is ignored.
      {"1\0x/2/2024"sv, {1, 2, 2024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.field << '"');
    DateField read = parseDateField(c.field);
    ASSERT_EQ(read.problem, DateProblem::none);
    EXPECT_EQ(read.date.day, c.expected.day);
    EXPECT_EQ(read.date.month, c.expected.month);
    EXPECT_EQ(read.date.year, c.expected.year);
  }
}

TEST(DateField, RefusesMalformedFields) {
  struct Refused {
    std::string_view field;
    DateProblem problem;
    int part;
    NumberProblem numberProblem;
  };
  const Refused fields[] = {
      {"1/2/2024\t", DateProblem::badPart, 3, NumberProblem::notADigit},  // the tab stays
      {"1 /2/2024", DateProblem::badPart, 1, NumberProblem::notADigit},   // a space after the day
      {"1/2 /2024", DateProblem::badPart, 2, NumberProblem::notADigit},
      {"  25 / 12 / 2024  ", DateProblem::badPart, 1, NumberProblem::notADigit},
      {"1/2/20 24", DateProblem::badPart, 3, NumberProblem::notADigit},
      {"1/2/2024/5", DateProblem::badPart, 3, NumberProblem::notADigit},  // a third "/"
      {"1/2", DateProblem::oneSlash, 0, NumberProblem::none},
      {"1", DateProblem::oneSlash, 0, NumberProblem::none},
      {"", DateProblem::blank, 0, NumberProblem::none},
      {"   ", DateProblem::blank, 0, NumberProblem::none},
      {"/1/2024", DateProblem::badPart, 1, NumberProblem::noDigits},
      {"1//2024", DateProblem::badPart, 2, NumberProblem::noDigits},
      {"1/2/", DateProblem::badPart, 3, NumberProblem::noDigits},
      {"//", DateProblem::badPart, 1, NumberProblem::noDigits},
      {"///", DateProblem::badPart, 1, NumberProblem::noDigits},
      {"1/2/2147483648", DateProblem::badPart, 3, NumberProblem::outOfRange},
      {"x/2/2024", DateProblem::badPart, 1, NumberProblem::noDigits},  // x opens a hex number
      {"1y/2/2024", DateProblem::badPart, 1, NumberProblem::notADigit},
  };
  for (const Refused& refused : fields) {
    SCOPED_TRACE(testing::Message() << '"' << refused.field << '"');
    DateField read = parseDateField(refused.field);
    EXPECT_EQ(read.problem, refused.problem);
    EXPECT_EQ(read.part, refused.part);
    EXPECT_EQ(read.numberProblem, refused.numberProblem);
  }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// The plain reading must be the full one wherever it reads anything, and read the plain
// spellings themselves.
TEST(ParsePlainDateField, ReadsWhatParseDateFieldReadsOrNothing) {
  // Parts of digits, of a length up to past the limit, now and then with a sign, a blank or
  // a byte that is no digit; a "/" between most of them.
  const std::string odd[] = {"", " ", "+", "--", "x", "-", "\t"};
  std::mt19937 engine(20261225);
  int read = 0;
  for (int round = 0; round < 100000; ++round) {
    std::string text;
    for (int part = 0; part < 3 + static_cast<int>(engine() % 4 == 0); ++part) {
      if (part > 0 && engine() % 20 != 0)
        text += '/';
      if (engine() % 4 == 0)
        text += odd[engine() % std::size(odd)];
      for (std::size_t digits = engine() % 11; digits > 0; --digits)
        text += static_cast<char>('0' + engine() % 10);
    }
    const std::optional<DateFields> plain = parsePlainDateField(text);
    if (!plain)
      continue;
    ++read;
    const DateField full = parseDateField(text);
    ASSERT_EQ(full.problem, DateProblem::none) << text;
    ASSERT_EQ(std::tie(plain->day, plain->month, plain->year),
              std::tie(full.date.day, full.date.month, full.date.year))
        << text;
  }
  EXPECT_GT(read, 1000);
  for (const char* text : {"1/1/2024", "31/12/-1", "-6/0/0", "123456789/1/1"})
    EXPECT_TRUE(parsePlainDateField(text).has_value()) << text;
  for (const char* text : {"1/1", " 1/1/2024", "1/1/2024 ", "+1/1/1", "1/1/1234567890", "--1/1/1"})
    EXPECT_FALSE(parsePlainDateField(text).has_value()) << text;
}

}  // namespace
}  // namespace ostrel
