#include "calendar/day_number.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace ostrel {
namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

// The difference of two day numbers as the callers take it: wrapping, modulo 2^32.
std::int32_t daysBetween(DayNumber from, DayNumber to) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) -
                                   static_cast<std::uint32_t>(from));
}

TEST(DayNumber, KnownDatesAndOutOfRangeFields) {
  struct Case {
    std::int32_t year, month, day;
    DayNumber expected;
  };
  const Case cases[] = {
      {2000, 1, 1, 2451545},
      {1999, 12, 31, 2451544},
      {1970, 1, 1, 2440588},
      {1858, 11, 17, 2400001},
      {1582, 10, 15, 2299161},
      {1, 1, 1, 1721426},
      {0, 3, 1, 1721120},
      {2024, 2, 29, 2460370},
      {2024, 3, 1, 2460371},
      {2024, 3, 0, 2460370},
      {2024, 3, -1, 2460369},
      {2024, 2, 31, 2460372},
      {2024, 1, 0, 2460310},
      {2024, 1, 400, 2460710},
      {2100, 2, 28, 2488128},
      {2100, 3, 1, 2488129},
      {2024, 0, 1, 2460280},
      {2024, 13, 1, 2460677},
      {2024, 14, 1, 2460708},
      {2024, 15, 1, 2460738},
      {2024, -1, 1, 2460250},
      {2024, -9, 1, 2460005},
      {2024, -10, 1, 2459975},
      {2939900, 2, 28, 1075497544},
      // Below the shifted year 0 the count runs on: 1 January of the year 0 is 60 days
      // before 1 March of the year 0, a leap year.
      {0, 2, 29, 1721119},
      {0, 1, 1, 1721060},
      {-1, 12, 31, 1721059},
      {-4713, 11, 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(dayNumber(c.year, c.month, c.day), c.expected);
  }
}

TEST(DayNumber, LeapYears) {
  for (std::int32_t year : {2000, 2024, 4, 0, -4, -400, kLowest})
    EXPECT_EQ(monthLength(year, 2), 29) << year;
  for (std::int32_t year : {1900, 2100, 2023, 1, -100, -1, kHighest})
    EXPECT_EQ(monthLength(year, 2), 28) << year;
}

// The day number of 1 January 1970, where the day count of std::chrono starts.
constexpr DayNumber kChronoEpoch = 2440588;

// Walks the civil calendar of std::chrono, which reaches back to the year -32767, day by day
// and checks each day number against its day count.
void expectSameCountAsChrono(int firstYear, int lastYear) {
  using namespace std::chrono;
  DayNumber previous = dayNumber(firstYear, 1, 0);
  for (int y = firstYear; y <= lastYear; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      const unsigned lastDay = static_cast<unsigned>((year{y} / month{m} / last).day());
      ASSERT_EQ(monthLength(y, static_cast<std::int32_t>(m)), static_cast<std::int32_t>(lastDay))
          << y << "-" << m;
      for (unsigned d = 1; d <= lastDay; ++d) {
        const DayNumber number =
            dayNumber(y, static_cast<std::int32_t>(m), static_cast<std::int32_t>(d));
        const auto count = sys_days(year{y} / month{m} / day{d}).time_since_epoch().count();
        if (number != previous + 1 || number - count != kChronoEpoch)
          FAIL() << y << "-" << m << "-" << d << " gives " << number << " after " << previous;
        const DateFields civil = civilDate(number);
        if (civil.year != y || civil.month != static_cast<std::int32_t>(m) ||
            civil.day != static_cast<std::int32_t>(d))
          FAIL() << "day " << number << " is " << y << "-" << m << "-" << d << ", not "
                 << civil.year << "-" << civil.month << "-" << civil.day;
        previous = number;
      }
    }
  }
}

TEST(DayNumber, FollowsTheCivilCalendarForTheYears1To9999) {
  expectSameCountAsChrono(1, 9999);
}

TEST(DayNumber, CountsWholeDaysAcrossTheYear0AndBelow) {
  expectSameCountAsChrono(-9999, 0);
  // Leap days and whole 400-year cycles count the same on both sides of the year 0, and far
  // below it down to the lowest year.
  EXPECT_EQ(daysBetween(dayNumber(-1, 12, 31), dayNumber(0, 1, 1)), 1);
  EXPECT_EQ(daysBetween(dayNumber(0, 2, 28), dayNumber(0, 3, 1)), 2);
  EXPECT_EQ(daysBetween(dayNumber(0, 1, 1), dayNumber(1, 1, 1)), 366);
  EXPECT_EQ(daysBetween(dayNumber(-400, 3, 1), dayNumber(0, 3, 1)), 146097);
  EXPECT_EQ(daysBetween(dayNumber(-1000400, 1, 1), dayNumber(-1000000, 1, 1)), 146097);
  EXPECT_EQ(daysBetween(dayNumber(-2000000, 2, 28), dayNumber(-2000000, 3, 1)), 2);
  EXPECT_EQ(daysBetween(dayNumber(-2000001, 2, 28), dayNumber(-2000001, 3, 1)), 1);
  EXPECT_EQ(daysBetween(dayNumber(-5000000, 1, 1), dayNumber(-4999999, 1, 1)), 366);
  EXPECT_EQ(daysBetween(dayNumber(-4999999, 1, 1), dayNumber(-4999998, 1, 1)), 365);
  EXPECT_EQ(daysBetween(dayNumber(kLowest, 3, 1), dayNumber(kLowest + 400, 3, 1)), 146097);
}

TEST(DayNumber, ExtremeArgumentsWrapWithoutFailing) {
  // Under the undefined-behaviour sanitizer these trap if any step overflows a signed integer.
  const std::int32_t extremes[] = {kLowest, kLowest + 1, -1,           0,       1, 2,
                                   3,       13,          kHighest - 1, kHighest};
  for (std::int32_t year : extremes) {
    for (std::int32_t month : extremes) {
      SCOPED_TRACE(testing::Message() << year << "-" << month);
      // The day is added unchanged, so the next day is one on, even with wrapped sums.
      EXPECT_EQ(daysBetween(dayNumber(year, month, kLowest), dayNumber(year, month, kLowest + 1)),
                1);
      EXPECT_EQ(daysBetween(dayNumber(year, month, kHighest - 1), dayNumber(year, month, kHighest)),
                1);
    }
  }
}

TEST(MonthLength, CarriesMonthsOutsideTheYear) {
  struct Case {
    std::int32_t year, month, length;
  };
  const Case cases[] = {
      {2024, 2, 29},
      {2023, 2, 28},
      {2100, 2, 28},
      {2000, 2, 29},
      {2024, 0, 31},    // December 2023
      {2024, 13, 31},   // January 2025
      {2024, -1, 30},   // November 2023
      {2023, 14, 29},   // February 2024
      {2024, 14, 28},   // February 2025
      {2024, -11, 31},  // January 2023
      {2024, -10, 28},  // February 2023
      {2025, -10, 29},  // February 2024
      {2024, 26, 28},   // February 2026
      {2026, 26, 29},   // February 2028
      {2024, -22, 28},  // February 2022
      {2024, -23, 31},  // January 2022
      // Carried years beyond the 32-bit range are decided exactly, not wrapped.
      {kHighest, 13, 31},        // January of 2^31
      {kHighest, 14, 29},        // February of 2^31, divisible by 4 and not by 100
      {kHighest, 638, 28},       // February of 2147483700, divisible by 100 and not by 400
      {kLowest, 0, 31},          // December of -2^31 - 1
      {kLowest, -10, 28},        // February of -2^31 - 1
      {kLowest, kLowest, 30},    // April of -2326440619
      {kHighest, kHighest, 31},  // July of 2326440617
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
    EXPECT_EQ(monthLength(c.year, c.month), c.length);
  }
}

TEST(MonthLength, AgreesWithTheDayNumbersOfMonthsJustOutsideTheYear) {
  // The day number counts the months -9 to 14 as true months; the month lengths must match.
  for (std::int32_t year = 1995; year <= 2405; ++year) {
    for (std::int32_t month = -9; month <= 13; ++month) {
      ASSERT_EQ(monthLength(year, month), dayNumber(year, month + 1, 1) - dayNumber(year, month, 1))
          << year << "-" << month;
    }
  }
}

}  // namespace
}  // namespace ostrel
