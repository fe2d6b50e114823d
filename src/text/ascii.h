#pragma once

#include <cstdint>

namespace ostrel {

/// `byte` with a to z turned into A to Z; every other byte as it is.
constexpr unsigned char upperCaseByte(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 32) : byte;
}

/// upperCaseByte on each of the eight bytes of `bytes` at once.
constexpr std::uint64_t upperCaseBytes(std::uint64_t bytes) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highBits = 0x8080808080808080;
  // Each byte's low seven bits, plus a bias that sets the byte's high bit from a (or past z) on;
  // no sum carries into the next byte.
  const std::uint64_t low = bytes & ~highBits;
  const std::uint64_t fromA = low + (0x80 - 'a') * ones;
  const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * ones;
  const std::uint64_t lowerCase = fromA & ~pastZ & ~bytes & highBits;
  return bytes ^ (lowerCase >> 2);
}

/// A to Z or a to z.
constexpr bool isAsciiLetter(unsigned char byte) {
  return static_cast<unsigned char>((byte | 0x20) - 'a') < 26;
}

}  // namespace ostrel
