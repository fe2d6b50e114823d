/*
 * Checks formatInteger against fixed texts and then by a round trip through parseIntegerField, so
 * the second test relies on that parser being right.
 */
#include "text/integer_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/integer_field.h"

namespace ostrel {
namespace {

std::string format(std::int32_t value) {
  return std::string(formatInteger(value).view());
}

TEST(FormatInteger, WritesPlainDecimalDigits) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  // The smallest value is written as a subtraction because 2147483648 does not fit a 32-bit int
  // before the minus applies.
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {10, "10"},
      {1000, "1000"},
      {-1000000000, "-1000000000"},
      {2147483647, "2147483647"},
      {-2147483647, "-2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(format(c.value), c.text);
  }
}

TEST(FormatInteger, ReadsBackAsTheSameValue) {
  // Around every power of two and of ten, in both signs; the wrap at 2^31 gives the extremes.
  std::vector<std::uint32_t> magnitudes;
  // Doubling 2^31 wraps to 0, which ends the loop.
  for (std::uint32_t power = 1; power != 0; power *= 2)
    magnitudes.insert(magnitudes.end(), {power - 1, power, power + 1});
  // The last step wraps 10^10 to 1410065408, still above the bound, so the loop ends there.
  for (std::uint32_t power = 10; power <= 1000000000u; power *= 10)
    magnitudes.insert(magnitudes.end(), {power - 1, power, power + 1});
  for (std::uint32_t magnitude : magnitudes) {
    for (std::uint32_t pattern : {magnitude, 0u - magnitude}) {
      std::int32_t value = static_cast<std::int32_t>(pattern);
      SCOPED_TRACE(value);
      EXPECT_EQ(parseIntegerField(formatInteger(value).view()).value, value);
    }
  }
}

}  // namespace
}  // namespace ostrel
