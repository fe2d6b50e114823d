#pragma once

#include <cstdint>

// 128-bit unsigned arithmetic for the exact conversions and the extended-precision percent:
// the compiler's own type, which GCC and Clang give on every 64-bit target.
#if !defined(__SIZEOF_INT128__)
#error "The exact arithmetic needs unsigned __int128 (GCC or Clang on a 64-bit target)."
#endif

namespace ostrel {

__extension__ typedef unsigned __int128 UnsignedWide;

/// The full 128-bit product of two 64-bit values.
inline UnsignedWide multiplyWide(std::uint64_t a, std::uint64_t b) {
  return UnsignedWide{a} * b;
}

}  // namespace ostrel
