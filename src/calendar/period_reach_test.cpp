#include "calendar/period_reach.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calendar/period_bounds.h"
#include "calendar/period_days.h"

namespace ostrel {
namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

std::string written(const DateFields& start, const DateFields& end) {
  auto date = [](const DateFields& d) {
    return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
  };
  return date(start) + " to " + date(end);
}

struct Period {
  DateFields start, end;
};

struct Day {
  std::int32_t year, month, day;
  DayNumber number;
};

// Every day of 2023 to 2030 and of 2060 to 2062: leap years, and every day on which a moving
// period moves on, among them.
std::vector<Day> daysAsked() {
  std::vector<Day> days;
  for (std::int32_t year : {2023, 2024, 2025, 2026, 2027, 2028, 2029, 2030, 2060, 2061, 2062}) {
    for (std::int32_t month = 1; month <= 12; ++month) {
      for (std::int32_t day = 1; day <= monthLength(year, month); ++day)
        days.push_back({year, month, day, dayNumber(year, month, day)});
    }
  }
  return days;
}

// As the period entry tells it: the bounds resolved against the day, then the day placed.
bool holdsOn(const DateFields& start, const DateFields& end, const Day& today) {
  DateFields first = start;
  DateFields last = end;
  resolvePeriodBounds(first, last, today.year, today.month, today.day);
  return periodDays(first, last, today.number).holds();
}

// The first day asked about on which the period holds, or nullptr.
const Day* firstDayHeld(const DateFields& start, const DateFields& end,
                        const std::vector<Day>& days) {
  for (const Day& day : days) {
    if (holdsOn(start, end, day))
      return &day;
  }
  return nullptr;
}

TEST(PeriodReach, TheDaysAskedAboutAreThoseOf1970To9999) {
  EXPECT_EQ(kFirstAskedDay, dayNumber(1970, 1, 1));
  EXPECT_EQ(kLastAskedDay, dayNumber(9999, 12, 31));
}

TEST(PeriodReach, TellsPeriodsThatNeverHold) {
  const struct {
    DateFields start, end;
  } cases[] = {
      {{1, 9, 2026}, {1, 9, 2025}},    // the last day before the first
      {{8, 3, 0}, {8, 3, -1}},         // ends in the year -1
      {{1, 1, 1960}, {31, 12, 1969}},  // before 1970
      {{1, 1, 10000}, {31, 12, 0}},    // starts after 9999
      {{1, 6, 0}, {31, 5, 0}},         // this year's June to this year's May
      {{1, 3, 0}, {99, 2, 0}},         // March to February, in one year
      {{15, 0, 0}, {14, 0, 0}},        // the 15th to the 14th of this month
      {{99, 0, 0}, {27, 0, 0}},        // the last day of the month to the 27th
      {{1, 13, 0}, {31, 13, 0}},       // next January, never this year
      {{25, -2, 0}, {24, -1, 0}},      // last October to last November
  };
  for (const auto& c : cases)
    EXPECT_TRUE(periodNeverHolds(c.start, c.end)) << written(c.start, c.end);
}

TEST(PeriodReach, LeavesAloneEveryPeriodThatHoldsOnSomeDay) {
  const struct {
    DateFields start, end;
  } cases[] = {
      {{2, 6, 2061}, {31, 12, 0}},     // from 2061 on
      {{1, 1, 2000}, {1, 6, 2061}},    // until 2061
      {{1, 1, 2019}, {31, 12, 2020}},  // over by now
      {{1, 1, 0}, {31, 12, 1970}},     // in 1970
      {{31, 12, 9999}, {0, 0, 0}},     // on the last day asked about
      {{1, 1, 0}, {31, 12, 0}},        // every day
      {{1, 6, 0}, {31, 8, 0}},         // every summer
      {{10, 6, -1}, {10, 6, 0}},       // moving on every year
      {{1, 9, -1}, {31, 5, 0}},        // the school year, 1 June to 1 September aside
      {{25, -1, 0}, {24, 0, 0}},       // moving on every month
      {{-6, 0, 0}, {0, 0, 0}},         // the last week of every month
      {{29, 2, 0}, {29, 2, 0}},        // 1 March in common years
      {{30, 0, 0}, {30, 0, 0}},        // in months of 30 days or more
      {{31, 0, 0}, {99, 0, 0}},        // in months of 31 days
  };
  for (const auto& c : cases)
    EXPECT_FALSE(periodNeverHolds(c.start, c.end)) << written(c.start, c.end);
}

// The values people write and their edges: today's 0, offsets, days above 31, months above
// 12, the years around those asked about, and the 32-bit limits.
const std::int32_t kDays[] = {0,    1,       2,        10,      14,       15,     24,  25,  28,
                              29,   30,      31,       32,      40,       99,     -1,  -2,  -6,
                              -7,   -28,     -29,      -30,     -31,      -40,    -60, 365, 400,
                              -400, 1000000, -1000000, 1000001, kHighest, kLowest};
const std::int32_t kMonths[] = {
    0,  1,  2,  3,  5,   6,   8,   9,   11,  12,  13,   14,      15,       24,       25,
    -1, -2, -3, -9, -10, -11, -12, -13, -24, 400, -400, 1000000, -1000000, kHighest, kLowest};
const std::int32_t kYears[] = {0,    -1,   -2,    -3,      -10,     -100,     1,        26,
                               99,   1969, 1970,  2022,    2023,    2024,     2025,     2026,
                               2027, 2028, 2030,  2031,    2059,    2060,     2061,     2062,
                               2063, 9999, 10000, 2939899, 1000000, -1000000, kHighest, kLowest};

// A field: often 0, mostly from the table above, now and then any value of a small range.
template <std::size_t N>
std::int32_t pick(std::mt19937& engine, const std::int32_t (&values)[N], std::int32_t low,
                  std::int32_t high) {
  switch (engine() % 6) {
    case 0:
    case 1:
      return 0;
    case 2:
      return low + static_cast<std::int32_t>(engine() % static_cast<std::uint32_t>(high - low + 1));
    default:
      return values[engine() % N];
  }
}

DateFields pickDate(std::mt19937& engine) {
  const std::int32_t day = pick(engine, kDays, -70, 70);
  const std::int32_t month = pick(engine, kMonths, -30, 30);
  const std::int32_t year =
      engine() % 2 == 0 ? pick(engine, kYears, 2020, 2065) : pick(engine, kYears, -3, 3);
  return {day, month, year};
}

// Every period the rule says never holds is tried on every day asked about here; none may
// hold.
void expectNoneHeld(const std::vector<Period>& periods, const std::vector<Day>& days) {
  for (const auto& [start, end] : periods) {
    const Day* held = firstDayHeld(start, end, days);
    ASSERT_EQ(held, nullptr) << written(start, end) << " holds on " << held->day << "/"
                             << held->month << "/" << held->year;
  }
}

// Periods of any form, from a fixed seed, so that every run tries the same ones.
TEST(PeriodReach, NoPeriodOfAnyFormItCallsNeverHoldingHoldsOnAnyDayTried) {
  std::mt19937 engine(20261225);
  std::vector<Period> told;
  while (told.size() < 2000) {
    DateFields start = pickDate(engine);
    DateFields end = pickDate(engine);
    if (engine() % 2 == 0)
      end.year = start.year;
    if (engine() % 3 == 0)
      end.month = start.month;
    if (periodNeverHolds(start, end))
      told.push_back(Period{start, end});
  }
  expectNoneHeld(told, daysAsked());
}

// The forms that repeat every year or every month, every case of which the days asked about
// show, each with every pair of bounds about the ends of months, where leap years and month
// lengths tell.
TEST(PeriodReach, NoPeriodOfThisYearOrMonthItCallsNeverHoldingHoldsOnAnyDayTried) {
  const std::int32_t days[] = {1, 2, 15, 28, 29, 30, 31, 32, -1, -2, -28, -29};
  const std::int32_t months[] = {1, 2, 3, 12, 13, 14, 15, -1, -10, -11};
  std::vector<Period> told;
  auto tell = [&told](const DateFields& start, const DateFields& end) {
    if (periodNeverHolds(start, end))
      told.push_back(Period{start, end});
  };
  for (std::int32_t startDay : days) {
    for (std::int32_t endDay : days) {
      tell({startDay, 0, 0}, {endDay, 0, 0});
      for (std::int32_t startMonth : months) {
        for (std::int32_t endMonth : months)
          tell({startDay, startMonth, 0}, {endDay, endMonth, 0});
      }
    }
  }
  expectNoneHeld(told, daysAsked());
}

}  // namespace
}  // namespace ostrel
