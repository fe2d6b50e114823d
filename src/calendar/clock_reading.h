#pragma once

#include <cstdint>

namespace ostrel {

/// The local date and hour, read once at the start of the run.
struct ClockReading {
  std::uint16_t year;
  std::uint16_t month;
  std::uint16_t day;
  std::uint16_t hour;
};

}  // namespace ostrel
