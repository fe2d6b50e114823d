#include "calendar/date_field.h"

#include <gtest/gtest.h>

#include <string_view>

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
