/*
 * Converts the current time to local calendar numbers through the C library's reentrant functions.
 */
#include "driver/local_clock.h"

#include <ctime>

namespace ostrel {

ClockReading readLocalClock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 become 2026 and 1.
  return ClockReading{static_cast<std::uint16_t>(local.tm_year + 1900),
                      static_cast<std::uint16_t>(local.tm_mon + 1),
                      static_cast<std::uint16_t>(local.tm_mday),
                      static_cast<std::uint16_t>(local.tm_hour)};
}

}  // namespace ostrel
