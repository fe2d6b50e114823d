#pragma once

#include <cstdint>

#include "calendar/date_field.h"

namespace ostrel {

/// Turns the relative values of a period's first and last day into dates against today:
/// 0 for today's day, month or year, negative start offsets, days above 31 for the month's
/// last day, a negative start day counted back from the end of its month.
void resolvePeriodBounds(DateFields& start, DateFields& end, std::int32_t todayYear,
                         std::int32_t todayMonth, std::int32_t todayDay);

}  // namespace ostrel
