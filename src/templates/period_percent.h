#pragma once

#include <cstdint>

namespace ostrel {

/// (daysPassed + 1) / totalDays * 100, each step rounded to a 64-bit significand as the x87
/// extended format does, then to a double. Called with 0 <= daysPassed < totalDays; any other
/// pair gives what the x87 gives too (daysPassed + 1 wraps; a zero total gives an infinity, or
/// the x87 default NaN for 0 / 0).
double periodPercent(std::int32_t daysPassed, std::int32_t totalDays);

/// width / 100 * percent, each step rounded to a 64-bit significand, then to the nearest
/// integer with ties to even. As the x87 conversion does, a result outside the 32-bit range and
/// a percent that is NaN or infinite give INT32_MIN.
std::int32_t barFillCount(std::int32_t width, double percent);

}  // namespace ostrel
