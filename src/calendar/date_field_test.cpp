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
    for (std::optional<DateFields> fields :
         {parseDateField(ShortText(c.field)), parseDateField(c.field)}) {
      ASSERT_TRUE(fields.has_value());
      EXPECT_EQ(fields->day, c.expected.day);
      EXPECT_EQ(fields->month, c.expected.month);
      EXPECT_EQ(fields->year, c.expected.year);
    }
  }
}

TEST(DateField, RefusesMalformedFields) {
  const std::string_view fields[] = {
      "1/2/2024\t",  // the tab stays after the year
      "1 /2/2024",   // a space after the day
      "1/2 /2024",   // a space after the month
      "  25 / 12 / 2024  ",
      "1/2/20 24",
      "1/2/2024/5",  // a third "/" falls into the year
      "1/2",
      "1",
      "",
      "   ",
      "/1/2024",  // empty day
      "1//2024",  // empty month
      "1/2/",     // empty year
      "//",
      "///",
      "1/2/2147483648",
      "x/2/2024",
  };
  for (std::string_view field : fields) {
    EXPECT_FALSE(parseDateField(ShortText(field)).has_value()) << '"' << field << '"';
    EXPECT_FALSE(parseDateField(field).has_value()) << '"' << field << "\" read as a view";
  }
}

}  // namespace
}  // namespace ostrel
