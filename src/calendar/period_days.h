#pragma once

#include <cstdint>

#include "calendar/date_field.h"
#include "calendar/day_number.h"
#include "text/wrapping_integer.h"

namespace ostrel {

/// Where today lies in a period whose bounds have been resolved, in whole days, counted in 32
/// bits as a period entry counts them: every sum and difference wraps around.
struct PeriodDays {
  std::int32_t totalDays;      // the days of the period, both ends included
  std::int32_t daysPassed;     // from the first day to today, 0 on the first day
  std::int32_t daysRemaining;  // from today to the last day, 0 on the last day

  /// Whether today lies from the first day to the last: neither the period nor today's count
  /// in it is 0 or below, nor does today's count pass the period's, as signed 32-bit values.
  bool holds() const {
    const std::int32_t daysCounted = wrappingAdd(daysPassed, 1);
    return totalDays > 0 && daysCounted > 0 && totalDays >= daysCounted;
  }
};

/// The days of the period from `start` to `end`, both resolved, and of `today` in it.
inline PeriodDays periodDays(const DateFields& start, const DateFields& end, DayNumber today) {
  const DayNumber first = dayNumber(start.year, start.month, start.day);
  const DayNumber last = dayNumber(end.year, end.month, end.day);
  const std::int32_t totalDays = wrappingAdd(wrappingSubtract(last, first), 1);
  const std::int32_t daysPassed = wrappingSubtract(today, first);
  return {totalDays, daysPassed, wrappingSubtract(totalDays, wrappingAdd(daysPassed, 1))};
}

}  // namespace ostrel
