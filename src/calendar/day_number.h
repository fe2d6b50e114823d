#pragma once

#include <cstdint>

#include "calendar/clock_reading.h"
#include "calendar/date_field.h"

namespace ostrel {

/// A running count of days: the Julian day number for Gregorian dates, so that the
/// difference of two is the number of days between them.
using DayNumber = std::int32_t;

/// The day number of any year, month and day; never fails. Months outside 1 to 12 and days
/// outside the month count on into the neighbouring months. Sums wrap modulo 2^32.
DayNumber dayNumber(std::int32_t year, std::int32_t month, std::int32_t day);

/// The Gregorian day, month and year of `day`, the date that dayNumber counts it for.
DateFields civilDate(DayNumber day);

/// The days of `month` in `year`, February 29 in a leap year. A month outside 1 to 12 is the
/// month it denotes once whole years are carried: month 13 is January of the next year.
std::int32_t monthLength(std::int32_t year, std::int32_t month);

/// The day `days` days after that of `clock`, at the same hour.
ClockReading dayAfter(const ClockReading& clock, std::uint32_t days);

}  // namespace ostrel
