#pragma once

#include <cstdint>

namespace ostrel {

/// (daysPassed + 1) / totalDays * 100, each step rounded to a 64-bit significand as the x87
/// extended format does, then to a double. Called with 0 <= daysPassed < totalDays.
double periodPercent(std::int32_t daysPassed, std::int32_t totalDays);

/// width / 100 * percent, each step rounded to a 64-bit significand, then to the nearest
/// integer with ties to even.
std::int32_t barFillCount(std::int32_t width, double percent);

}  // namespace ostrel
