#pragma once

#include "calendar/date_field.h"
#include "calendar/day_number.h"

namespace ostrel {

/// The first and the last day a period can be asked about: 1 January 1970 and 31 December 9999.
inline constexpr DayNumber kFirstAskedDay = 2440588;
inline constexpr DayNumber kLastAskedDay = 5373484;

/// Whether the period written from `start` to `end` (as parsed, before they are resolved) holds
/// on no day from 1 January 1970 to 31 December 9999, as periodDays tells it on each of them.
/// Told from the written fields alone, without a walk over the days; it says true only where
/// that is certain, and false for the forms it cannot judge so.
bool periodNeverHolds(const DateFields& start, const DateFields& end);

}  // namespace ostrel
