#pragma once

#include <cstdint>

namespace ostrel {

// Counts are 32-bit two's complement that wrap around instead of failing; signed overflow is
// undefined in C++, so the arithmetic goes through unsigned values.

inline std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t wrappingSubtract(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline std::int32_t wrappingMultiply(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

inline std::int32_t wrappingNegate(std::int32_t a) {
  return wrappingSubtract(0, a);
}

}  // namespace ostrel
