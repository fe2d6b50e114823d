#include "calendar/period_reach.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "calendar/period_bounds.h"
#include "calendar/period_days.h"
#include "text/wrapping_integer.h"

namespace ostrel {
namespace {

// Written values up to this size keep every day number of a relative period within a few
// hundred million, so that no count of the period wraps around and "holds" means plainly that
// today lies from the first day to the last.
constexpr std::int32_t kMostModest = 1000000;

bool modest(const DateFields& date) {
  auto small = [](std::int32_t value) { return value >= -kMostModest && value <= kMostModest; };
  return small(date.day) && small(date.month) && small(date.year);
}

// No 0 for today's day, month or year.
bool writtenInFull(const DateFields& date) {
  return date.day != 0 && date.month != 0 && date.year != 0;
}

// A start that no rule reads today into: written in full, and no negative value that an end of
// 0 makes an offset from today.
bool startWrittenInFull(const DateFields& start, const DateFields& end) {
  return writtenInFull(start) && !(start.year < 0 && end.year == 0) &&
         !(start.month < 0 && end.month == 0) && !(start.day < 0 && end.day == 0);
}

// A first day that is a date of the calendar, its day one that every month has, no later than
// a last day with a day up to 31: such a period holds on its first day. The quick answer for
// the forms most periods take.
bool plainlyInOrder(const DateFields& start, const DateFields& end) {
  auto plainMonth = [](std::int32_t month) { return month >= 1 && month <= 12; };
  if (!plainMonth(start.month) || !plainMonth(end.month) || start.day < 1 || start.day > 28 ||
      end.day < 1 || end.day > 31)
    return false;
  if (start.year != end.year)
    return start.year < end.year;
  return start.month != end.month ? start.month < end.month : start.day <= end.day;
}

// A stretch of days, a month or a year, on each of which a period of some form resolves alike.
struct Stretch {
  std::int32_t year;
  std::int32_t month;
  std::int32_t days;
};

// The day numbers of the period's bounds.
struct Bounds {
  DayNumber first;
  DayNumber last;
};

// The bounds as resolved on the first day of `month` in `year`.
Bounds resolvedOn(DateFields start, DateFields end, std::int32_t year, std::int32_t month) {
  resolvePeriodBounds(start, end, year, month, 1);
  return {dayNumber(start.year, start.month, start.day), dayNumber(end.year, end.month, end.day)};
}

bool holdsWithinSome(const DateFields& start, const DateFields& end,
                     std::span<const Stretch> stretches) {
  return std::any_of(stretches.begin(), stretches.end(), [&](const Stretch& stretch) {
    const Bounds bounds = resolvedOn(start, end, stretch.year, stretch.month);
    const DayNumber first = dayNumber(stretch.year, stretch.month, 1);
    const DayNumber last = first + stretch.days - 1;
    return std::max(bounds.first, first) <= std::min(bounds.last, last);
  });
}

// Written in full, a period is the same on every day. Today's count in it runs through
// consecutive values modulo 2^32 from the first day asked about to the last, and the period
// holds where that count, as a signed value, lies from 1 to the period's length.
bool fixedPeriodNeverHolds(DateFields start, DateFields end) {
  resolvePeriodBounds(start, end, 1970, 1, 1);
  const PeriodDays days = periodDays(start, end, kFirstAskedDay);
  if (days.totalDays <= 0)
    return true;
  const std::uint64_t from = static_cast<std::uint32_t>(wrappingAdd(days.daysPassed, 1));
  const std::uint64_t to = from + static_cast<std::uint64_t>(kLastAskedDay - kFirstAskedDay);
  // Past 2^32 the count starts again from 0, and 1 comes next.
  return from > static_cast<std::uint64_t>(days.totalDays) && to <= std::uint64_t{1} << 32;
}

// With both years 0 and months and days written, a period depends on today's year alone, and
// whether it holds in a year only on whether that is a leap year: every other month length it
// may take is that of a month outside the year, whose last day lies outside it all the same.
constexpr Stretch kYears[] = {{2001, 1, 365}, {2004, 1, 366}};

// With the days written and the rest 0, a period lies in today's month, and depends only on
// how many days the month has.
constexpr Stretch kMonths[] = {{2001, 1, 31}, {2001, 4, 30}, {2001, 2, 28}, {2004, 2, 29}};

}  // namespace

bool periodNeverHolds(const DateFields& start, const DateFields& end) {
  if (writtenInFull(start) && writtenInFull(end)) {
    const bool asked = start.year >= 1970 && start.year <= 9999;
    return !(asked && plainlyInOrder(start, end)) && fixedPeriodNeverHolds(start, end);
  }
  if (!modest(start) || !modest(end))
    return false;
  // One bound the same on every day: a period that ends before the first day asked about, or
  // starts after the last. (The end has no rule that reads an offset.)
  if (writtenInFull(end))
    return resolvedOn(start, end, 2001, 1).last < kFirstAskedDay;
  if (startWrittenInFull(start, end))
    return resolvedOn(start, end, 2001, 1).first > kLastAskedDay;
  if (start.year != 0 || end.year != 0 || start.day == 0 || end.day == 0)
    return false;
  if (start.month == 0 && end.month == 0) {
    const bool plain = start.day >= 1 && start.day <= 28 && end.day >= start.day && end.day <= 31;
    return !plain && !holdsWithinSome(start, end, kMonths);
  }
  if (start.month == 0 || end.month == 0)
    return false;
  return !plainlyInOrder(start, end) && !holdsWithinSome(start, end, kYears);
}

}  // namespace ostrel
