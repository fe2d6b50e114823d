#include "calendar/period_bounds.h"

#include <algorithm>
#include <limits>

#include "calendar/day_number.h"
#include "text/wrapping_integer.h"

namespace ostrel {
namespace {

constexpr std::int64_t kLowestValue = std::numeric_limits<std::int32_t>::min();
// Any 4800 consecutive months, 400 years, hold this many days.
constexpr std::int64_t kCycleMonths = 4800;
constexpr std::int64_t kCycleYears = 400;
constexpr std::int64_t kCycleDays = 146097;

// Months and days as written: the month and day rules have not run yet.
bool startLiesBeforeToday(const DateFields& start, std::int32_t todayMonth, std::int32_t todayDay) {
  if (start.month >= 0 && start.month < todayMonth)
    return true;
  return start.month == todayMonth && start.day >= 1 && start.day < todayDay;
}

void resolveYears(DateFields& start, DateFields& end, std::int32_t todayYear,
                  std::int32_t todayMonth, std::int32_t todayDay) {
  if (start.year == 0)
    start.year = todayYear;
  if (end.year != 0)
    return;
  end.year = todayYear;
  if (start.year >= 0)
    return;
  // A start K years back moves on by a year once its day has passed in this year.
  if (startLiesBeforeToday(start, todayMonth, todayDay)) {
    start.year = wrappingAdd(start.year, 1);
    end.year = wrappingAdd(end.year, 1);
  }
  start.year = wrappingAdd(start.year, todayYear);
}

// Adds 12 to the month and takes 1 from the year until the month is 1 or above, all the turns
// at once: a month near -2^31 would take a hundred million of them.
void carryMonthIntoYear(DateFields& date) {
  if (date.month >= 1)
    return;
  std::int64_t turns = (12 - static_cast<std::int64_t>(date.month)) / 12;
  date.month = static_cast<std::int32_t>(date.month + 12 * turns);
  date.year = wrappingAdd(date.year, static_cast<std::int32_t>(-turns));
}

void resolveMonths(DateFields& start, DateFields& end, std::int32_t todayMonth,
                   std::int32_t todayDay) {
  if (start.month == 0)
    start.month = todayMonth;
  if (end.month != 0)
    return;
  end.month = todayMonth;
  if (start.month >= 0)
    return;
  // A start K months back moves on by a month once its day, as written, has passed.
  if (start.day >= 1 && start.day < todayDay) {
    start.month = wrappingAdd(start.month, 1);
    end.month = wrappingAdd(end.month, 1);
    if (end.month == 13) {
      end.month = 1;
      end.year = wrappingAdd(end.year, 1);
    }
  }
  start.month = wrappingAdd(start.month, todayMonth);
  carryMonthIntoYear(start);
}

// Walking back 4800 months, 400 years, adds kCycleDays whatever month it starts from. So whole
// cycles are skipped while the walk would take every step of them (the day is still 0 or below
// after them) and nothing on the way wraps or changes kind: the year, for the months 1 to 12; the
// month itself, below 1; and a month above 12 stays above 12. Near such a limit this skips
// nothing, and single steps carry the date across it.
void skipWholeCycles(DateFields& start) {
  std::int64_t cycles = -static_cast<std::int64_t>(start.day) / kCycleDays;
  if (start.month >= 1 && start.month <= 12)
    cycles = std::min(cycles, (start.year - kLowestValue) / kCycleYears);
  else if (start.month <= 0)
    cycles = std::min(cycles, (start.month - kLowestValue) / kCycleMonths);
  else
    cycles = std::min<std::int64_t>(cycles, (start.month - 13) / kCycleMonths);
  if (cycles == 0)
    return;
  if (start.month >= 1 && start.month <= 12)
    start.year = static_cast<std::int32_t>(start.year - kCycleYears * cycles);
  else
    start.month = static_cast<std::int32_t>(start.month - kCycleMonths * cycles);
  start.day = static_cast<std::int32_t>(start.day + kCycleDays * cycles);
}

// Only the month 1 turns into the year before; an out-of-range month just counts down, and
// monthLength gives it the length of the month it denotes.
void stepBackOneMonth(DateFields& start) {
  if (start.month == 1) {
    start.month = 12;
    start.year = wrappingAdd(start.year, -1);
  } else {
    start.month = wrappingAdd(start.month, -1);
  }
  start.day += monthLength(start.year, start.month);
}

void resolveDays(DateFields& start, DateFields& end, std::int32_t todayDay) {
  // A month outside 1 to 12 has the length of the month it denotes: 13 is next January.
  if (start.day > 31)
    start.day = monthLength(start.year, start.month);
  else if (start.day == 0)
    start.day = todayDay;
  if (end.day > 31) {
    end.day = monthLength(end.year, end.month);
    return;
  }
  if (end.day != 0)
    return;
  end.day = todayDay;
  if (start.day >= 0)
    return;
  // A start day -N is N days before the last day of the start month. The day is negative and a
  // month adds at most 31, so it cannot overflow on the way up.
  start.day += monthLength(start.year, start.month);
  while (start.day <= 0) {
    skipWholeCycles(start);
    stepBackOneMonth(start);
  }
}

}  // namespace

void resolvePeriodBounds(DateFields& start, DateFields& end, std::int32_t todayYear,
                         std::int32_t todayMonth, std::int32_t todayDay) {
  // Each step sees what the steps before it left: the year rules see the months and days as
  // written, the month rules the days as written.
  resolveYears(start, end, todayYear, todayMonth, todayDay);
  resolveMonths(start, end, todayMonth, todayDay);
  resolveDays(start, end, todayDay);
}

}  // namespace ostrel
