#include "calendar/period_bounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <random>

#include "calendar/day_number.h"

namespace ostrel {

bool operator==(const DateFields& a, const DateFields& b) {
  return a.day == b.day && a.month == b.month && a.year == b.year;
}
std::ostream& operator<<(std::ostream& out, const DateFields& date) {
  return out << date.day << "/" << date.month << "/" << date.year;
}

namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

struct Today {
  std::int32_t day, month, year;
};
constexpr Today kMarch15 = {15, 3, 2024};

struct Case {
  DateFields start, end;
  Today today;
  DateFields resolvedStart, resolvedEnd;
};

void expectResolved(const Case& c) {
  SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " on " << c.today.day << "/"
                                  << c.today.month << "/" << c.today.year);
  DateFields start = c.start;
  DateFields end = c.end;
  resolvePeriodBounds(start, end, c.today.year, c.today.month, c.today.day);
  EXPECT_EQ(start, c.resolvedStart);
  EXPECT_EQ(end, c.resolvedEnd);
}

TEST(PeriodBounds, RelativeFieldsAgainstToday) {
  const Case cases[] = {
      {{1, 1, 2024}, {31, 12, 2024}, kMarch15, {1, 1, 2024}, {31, 12, 2024}},
      {{0, 0, 0}, {0, 0, 0}, kMarch15, {15, 3, 2024}, {15, 3, 2024}},
      {{1, 1, 0}, {31, 12, 0}, kMarch15, {1, 1, 2024}, {31, 12, 2024}},
      {{1, 2, 0}, {99, 2, 0}, kMarch15, {1, 2, 2024}, {29, 2, 2024}},
      {{1, 2, 0}, {99, 2, 0}, {15, 3, 2023}, {1, 2, 2023}, {28, 2, 2023}},
      {{32, 4, 2024}, {5, 5, 2024}, kMarch15, {30, 4, 2024}, {5, 5, 2024}},
      // The school year moves on once its first day has passed, not on that day.
      {{1, 9, -1}, {31, 5, 0}, kMarch15, {1, 9, 2023}, {31, 5, 2024}},
      {{1, 9, -1}, {31, 5, 0}, {15, 10, 2024}, {1, 9, 2024}, {31, 5, 2025}},
      {{1, 9, -1}, {31, 5, 0}, {1, 9, 2024}, {1, 9, 2023}, {31, 5, 2024}},
      {{1, 9, -1}, {31, 5, 0}, {2, 9, 2024}, {1, 9, 2024}, {31, 5, 2025}},
      {{15, 3, -1}, {14, 3, 0}, kMarch15, {15, 3, 2023}, {14, 3, 2024}},
      {{14, 3, -1}, {13, 3, 0}, kMarch15, {14, 3, 2024}, {13, 3, 2025}},
      // The year rule sees the month 0 as written, before it becomes this month.
      {{1, 0, -1}, {31, 12, 0}, kMarch15, {1, 3, 2024}, {31, 12, 2025}},
      {{40, 2, -1}, {0, 0, 0}, kMarch15, {29, 2, 2024}, {15, 3, 2025}},
      // The billing month from the 25th to the 24th.
      {{25, -1, 0}, {24, 0, 0}, kMarch15, {25, 2, 2024}, {24, 3, 2024}},
      {{25, -1, 0}, {24, 0, 0}, {25, 3, 2024}, {25, 2, 2024}, {24, 3, 2024}},
      {{25, -1, 0}, {24, 0, 0}, {26, 3, 2024}, {25, 3, 2024}, {24, 4, 2024}},
      {{25, -1, 0}, {24, 0, 0}, {15, 1, 2024}, {25, 12, 2023}, {24, 1, 2024}},
      {{25, -1, 0}, {24, 0, 0}, {26, 12, 2024}, {25, 12, 2024}, {24, 1, 2025}},
      {{20, -14, 0}, {19, 0, 0}, kMarch15, {20, 1, 2023}, {19, 3, 2024}},
      // The month rule sees the day 0 as written, so the period does not move on.
      {{0, -1, 0}, {0, 0, 0}, kMarch15, {15, 2, 2024}, {15, 3, 2024}},
      {{-7, 0, 0}, {0, 0, 0}, {28, 3, 2024}, {24, 3, 2024}, {28, 3, 2024}},
      {{-40, 3, 0}, {0, 0, 0}, {15, 4, 2024}, {20, 2, 2024}, {15, 4, 2024}},
      {{-40, 1, 0}, {0, 0, 0}, {15, 2, 2024}, {22, 12, 2023}, {15, 2, 2024}},
      {{-1, 2, 0}, {0, 0, 0}, kMarch15, {28, 2, 2024}, {15, 3, 2024}},
      {{-28, 2, 0}, {0, 0, 0}, kMarch15, {1, 2, 2024}, {15, 3, 2024}},
      // Negative values that no rule takes up stay as written.
      {{-5, 3, 2024}, {31, 3, 2024}, kMarch15, {-5, 3, 2024}, {31, 3, 2024}},
      {{1, 1, -1}, {31, 12, 2024}, kMarch15, {1, 1, -1}, {31, 12, 2024}},
      {{1, -3, 2024}, {5, -1, 2024}, kMarch15, {1, -3, 2024}, {5, -1, 2024}},
  };
  for (const Case& c : cases)
    expectResolved(c);
}

TEST(PeriodBounds, MonthsOutsideTheYearTakeTheLengthOfTheMonthTheyDenote) {
  const Case cases[] = {
      // Month 13 of 2024 is January 2025; month 14 of 2023 is February 2024, a leap month.
      {{40, 13, 2024}, {5, 5, 2025}, kMarch15, {31, 13, 2024}, {5, 5, 2025}},
      {{99, 14, 2023}, {99, 14, 2024}, kMarch15, {29, 14, 2023}, {28, 14, 2024}},
      {{1, 1, 2024}, {32, -1, 2024}, kMarch15, {1, 1, 2024}, {30, -1, 2024}},
      // A negative start day counts back through the months it denotes, then through the year.
      {{-1, 14, 2023}, {0, 5, 2024}, kMarch15, {28, 14, 2023}, {15, 5, 2024}},
      {{-5, -1, 2024}, {0, 5, 2024}, kMarch15, {25, -1, 2024}, {15, 5, 2024}},
      {{-40, -1, 2024}, {0, 5, 2024}, kMarch15, {21, -2, 2024}, {15, 5, 2024}},
      {{-60, 13, 2024}, {0, 5, 2025}, kMarch15, {2, 12, 2024}, {15, 5, 2025}},
      // Month -2^31 of 2024 is an April (30 days); the month before it wraps to 2^31 - 1, a July.
      {{-40, kLowest, 2024}, {0, 5, 2024}, kMarch15, {21, kHighest, 2024}, {15, 5, 2024}},
      // Carried back three years from -2^31 + 1, the year wraps.
      {{20, -30, kLowest + 1}, {1, 0, 2024}, kMarch15, {20, 9, kHighest - 1}, {1, 3, 2024}},
      // A start month 2^31 - 1 back: the 1st has passed, so the period moves on by a month, and
      // the month reaches 1 to 12 some 179 million years back.
      {{1, kLowest + 1, 0}, {1, 0, 0}, kMarch15, {1, 9, 2024 - 178956971}, {1, 4, 2024}},
  };
  for (const Case& c : cases)
    expectResolved(c);
}

// Rules written as literally as they read, with their loops turn by turn: the reference for the
// skipped turns of the real code.
std::int32_t wrapped(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

void resolveStepByStep(DateFields& s, DateFields& e, Today t) {
  if (s.year == 0)
    s.year = t.year;
  if (e.year == 0) {
    e.year = t.year;
    if (s.year < 0) {
      if ((0 <= s.month && s.month < t.month) ||
          (s.month == t.month && 1 <= s.day && s.day < t.day)) {
        s.year = wrapped(std::int64_t{s.year} + 1);
        e.year = wrapped(std::int64_t{e.year} + 1);
      }
      s.year = wrapped(std::int64_t{s.year} + t.year);
    }
  }
  if (s.month == 0)
    s.month = t.month;
  if (e.month == 0) {
    e.month = t.month;
    if (s.month < 0) {
      if (1 <= s.day && s.day < t.day) {
        s.month = wrapped(std::int64_t{s.month} + 1);
        e.month = wrapped(std::int64_t{e.month} + 1);
        if (e.month == 13) {
          e.month = 1;
          e.year = wrapped(std::int64_t{e.year} + 1);
        }
      }
      s.month = wrapped(std::int64_t{s.month} + t.month);
      while (s.month < 1) {
        s.month += 12;
        s.year = wrapped(std::int64_t{s.year} - 1);
      }
    }
  }
  if (s.day > 31)
    s.day = monthLength(s.year, s.month);
  else if (s.day == 0)
    s.day = t.day;
  if (e.day > 31) {
    e.day = monthLength(e.year, e.month);
  } else if (e.day == 0) {
    e.day = t.day;
    if (s.day < 0) {
      s.day += monthLength(s.year, s.month);
      while (s.day <= 0) {
        if (s.month == 1) {
          s.month = 12;
          s.year = wrapped(std::int64_t{s.year} - 1);
        } else {
          s.month = wrapped(std::int64_t{s.month} - 1);
        }
        s.day += monthLength(s.year, s.month);
      }
    }
  }
}

void expectSameAsStepByStep(const DateFields& start, const DateFields& end, Today today) {
  DateFields fastStart = start;
  DateFields fastEnd = end;
  resolvePeriodBounds(fastStart, fastEnd, today.year, today.month, today.day);
  DateFields slowStart = start;
  DateFields slowEnd = end;
  resolveStepByStep(slowStart, slowEnd, today);
  ASSERT_TRUE(fastStart == slowStart && fastEnd == slowEnd)
      << start << " to " << end << " on " << today.day << "/" << today.month << "/" << today.year
      << ": " << fastStart << " to " << fastEnd << ", step by step " << slowStart << " to "
      << slowEnd;
}

// Values from a few pools, weighted towards those that send the loops far or across a wrap:
// years and months near the 32-bit limits, start days and months far below 0. The draws are
// taken from the raw engine, so every platform walks the same cases.
class FieldPicker {
 public:
  std::int32_t any(std::int64_t low, std::int64_t high) {
    return static_cast<std::int32_t>(low + static_cast<std::int64_t>(engine_() % (high - low + 1)));
  }
  std::int32_t year() {
    switch (engine_() % 6) {
      case 0:
        return any(-3, 3);
      case 1:
        return any(1900, 2100);
      case 2:
        return any(kLowest, kLowest + 5000);
      case 3:
        return any(kHighest - 5000, kHighest);
      case 4:
        return any(-1000000, 1000000);
      default:
        return any(kLowest, kHighest);
    }
  }
  std::int32_t month() {
    switch (engine_() % 6) {
      case 0:
      case 1:
        return any(-30, 30);
      case 2:
        return any(kLowest, kLowest + 60000);
      case 3:
        return any(kHighest - 60000, kHighest);
      case 4:
        return any(13, 60000);
      default:
        return any(-1000000, 0);
    }
  }
  std::int32_t day() {
    switch (engine_() % 5) {
      case 0:
      case 1:
        return any(-40, 40);
      case 2:
        return any(-2000000, 0);
      case 3:
        return any(29, 33);
      default:
        return 0;
    }
  }
  Today today() {
    if (engine_() % 8 == 0)
      return {any(0, 65535), any(0, 65535), any(0, 65535)};
    return {any(1, 31), any(1, 12), any(1, 9999)};
  }

 private:
  std::mt19937_64 engine_{20240315};
};

TEST(PeriodBounds, SkippedTurnsGiveWhatTheTurnByTurnLoopsGive) {
  FieldPicker pick;
  for (int i = 0; i < 10000; ++i) {
    // The loops only run when the end day or month is 0, so make that the usual case.
    DateFields end = {pick.day(), pick.month(), pick.year()};
    if (i % 4 != 0)
      end.day = 0;
    if (i % 4 == 1)
      end.month = 0;
    // The reference turns once per year that a start month counts back; the far ones are left to
    // the test at the limits.
    const std::int32_t month = end.month == 0 ? pick.any(-100000, 30) : pick.month();
    DateFields start = {pick.day(), month, pick.year()};
    expectSameAsStepByStep(start, end, pick.today());
  }
}

TEST(PeriodBounds, SkippedTurnsMatchAtTheLimits) {
  // The longest walk: a start day of -2^31 counts back some 70 million months, here from months
  // above 12 down into the year, whose year then wraps from -2^31 to 2^31 - 1.
  expectSameAsStepByStep({kLowest, 60000, kLowest + 3}, {0, 5, 2024}, kMarch15);
  // The month itself wraps from -2^31 to 2^31 - 1 and counts down from there.
  expectSameAsStepByStep({-20000000, kLowest + 7, 5}, {0, 5, 2024}, kMarch15);
}

TEST(PeriodBounds, NegativeStartDayIsThatManyDaysBeforeTheLastDayOfItsMonth) {
  // Checked against day numbers, which count whole days far below the year 0.
  for (std::int32_t offset : {1, 28, 29, 365, 146097, 146098, 99999999, kHighest, kLowest}) {
    for (std::int32_t month = 1; month <= 12; ++month) {
      DateFields start = {offset == kLowest ? kLowest : -offset, month, 2024};
      DateFields end = {0, 12, 2024};
      resolvePeriodBounds(start, end, 2024, 3, 15);
      SCOPED_TRACE(testing::Message() << offset << " before the end of month " << month);
      ASSERT_GE(start.day, 1);
      ASSERT_LE(start.day, monthLength(start.year, start.month));
      ASSERT_GE(start.month, 1);
      ASSERT_LE(start.month, 12);
      const std::uint32_t lastDay =
          static_cast<std::uint32_t>(dayNumber(2024, month, monthLength(2024, month)));
      const std::uint32_t distance =
          lastDay - static_cast<std::uint32_t>(dayNumber(start.year, start.month, start.day));
      EXPECT_EQ(distance, offset == kLowest ? 2147483648u : static_cast<std::uint32_t>(offset));
    }
  }
}

}  // namespace
}  // namespace ostrel
