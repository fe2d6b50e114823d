#include "calendar/day_number.h"

#include <array>

namespace ostrel {
namespace {

// Days of the months 1 to 12 (index 0 is January), February without its leap day.
constexpr std::array<std::uint8_t, 12> kMonthLengths = {31, 28, 31, 30, 31, 30,
                                                        31, 31, 30, 31, 30, 31};

// The division rounding toward minus infinity; the divisor is positive.
std::int64_t floorDivide(std::int64_t dividend, std::int64_t divisor) {
  std::int64_t quotient = dividend / divisor;
  if (dividend % divisor < 0)
    --quotient;
  return quotient;
}

// Divisible by 4 and not by 100, or by 400; also for 0 and negative years. Taken in 64 bits,
// so that a year carried past the 32-bit range keeps its true leap day.
bool isLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The days from the shifted year 0 to the start of the shifted year `year`.
std::uint32_t daysBeforeShiftedYear(std::int32_t year) {
  if (year >= 0) {
    std::int32_t century = year / 100;
    std::int32_t yearOfCentury = year - 100 * century;
    // The product is taken unsigned, which keeps the count exact up to the shifted year
    // 2939899; beyond that it wraps before the division, and that wrapped value stands.
    std::uint32_t centuryDays = 146097u * static_cast<std::uint32_t>(century) / 4u;
    return centuryDays + static_cast<std::uint32_t>(1461 * yearOfCentury / 4);
  }
  // Below the shifted year 0 the same count runs on with floor division, so that the
  // difference of two day numbers stays a whole count of days across the year 0.
  std::int64_t century = floorDivide(year, 100);
  std::int64_t yearOfCentury = year - 100 * century;
  std::int64_t days = floorDivide(146097 * century, 4) + 1461 * yearOfCentury / 4;
  return static_cast<std::uint32_t>(days);
}

}  // namespace

DayNumber dayNumber(std::int32_t year, std::int32_t month, std::int32_t day) {
  // The year begins in March, so that the leap day is the last day of its year. Every sum
  // wraps through uint32_t: year - 1 of the lowest year and 153 times a huge month do.
  std::uint32_t shiftedYear = static_cast<std::uint32_t>(year);
  std::uint32_t shiftedMonth = static_cast<std::uint32_t>(month) - 3u;
  if (month <= 2) {
    shiftedYear -= 1u;
    shiftedMonth = static_cast<std::uint32_t>(month) + 9u;
  }
  // Truncating toward zero; the dividend is below 0 only for months below -9 or huge ones.
  std::int32_t monthDays = static_cast<std::int32_t>(153u * shiftedMonth + 2u) / 5;
  std::uint32_t sum = daysBeforeShiftedYear(static_cast<std::int32_t>(shiftedYear)) +
                      static_cast<std::uint32_t>(monthDays) + static_cast<std::uint32_t>(day) +
                      1721119u;
  return static_cast<DayNumber>(sum);
}

DateFields civilDate(DayNumber day) {
  // Counted in 400-year eras from 1 March of the year 0, as dayNumber counts.
  std::int64_t days = static_cast<std::int64_t>(day) - 1721120;
  std::int64_t era = floorDivide(days, 146097);
  std::int64_t dayOfEra = days - era * 146097;
  std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return DateFields{static_cast<std::int32_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1),
                    static_cast<std::int32_t>(month), static_cast<std::int32_t>(year)};
}

std::int32_t monthLength(std::int32_t year, std::int32_t month) {
  // The months of the year itself, the common case, need no carry.
  if (month >= 1 && month <= 12) {
    std::int32_t length = kMonthLengths[static_cast<std::size_t>(month - 1)];
    return month == 2 && isLeapYear(year) ? length + 1 : length;
  }
  // Whole years are carried in 64 bits, so no month or year overflows. At the edges the carried
  // year may leave the 32-bit range (month 14 of the highest year); the leap day is decided on
  // that exact year, not on a wrapped one, so every month keeps its true calendar length.
  std::int64_t monthsFromJanuary = static_cast<std::int64_t>(month) - 1;
  std::int64_t carriedYears = floorDivide(monthsFromJanuary, 12);
  std::int64_t monthIndex = monthsFromJanuary - 12 * carriedYears;
  std::int32_t length = kMonthLengths[static_cast<std::size_t>(monthIndex)];
  if (monthIndex == 1 && isLeapYear(year + carriedYears))
    ++length;
  return length;
}

ClockReading dayAfter(const ClockReading& clock, std::uint32_t days) {
  DateFields date =
      civilDate(dayNumber(clock.year, clock.month, clock.day) + static_cast<DayNumber>(days));
  return {static_cast<std::uint16_t>(date.year), static_cast<std::uint16_t>(date.month),
          static_cast<std::uint16_t>(date.day), clock.hour};
}

}  // namespace ostrel
