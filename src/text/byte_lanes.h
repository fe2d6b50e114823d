#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ostrel {

// Eight bytes at once, as the lanes of a 64-bit word: the first byte in the low lane. A test
// answers in each lane's high bit.

inline constexpr std::uint64_t kLaneOnes = 0x0101010101010101;
inline constexpr std::uint64_t kLaneHighBits = 0x8080808080808080;

/// The first `count` bytes of `bytes` (at most eight), the first in the low lane; the lanes
/// past them are zero.
inline std::uint64_t loadLanes(const char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  if (std::endian::native == std::endian::little && count >= 8) {
    std::memcpy(&word, bytes, 8);
    return word;
  }
  for (std::size_t lane = 0; lane < count && lane < 8; ++lane)
    word |= std::uint64_t{static_cast<unsigned char>(bytes[lane])} << (8 * lane);
  return word;
}

/// The high bits of the first `count` lanes.
constexpr std::uint64_t firstLanes(std::size_t count) {
  return count >= 8 ? kLaneHighBits : kLaneHighBits & ((std::uint64_t{1} << (8 * count)) - 1);
}

/// The lanes that hold A to Z or a to z.
constexpr std::uint64_t asciiLetterLanes(std::uint64_t bytes) {
  // Each byte's low seven bits, folded to small letters, plus a bias that sets its high bit
  // from a (or past z) on; no sum carries into the next lane.
  const std::uint64_t low = (bytes | 0x20 * kLaneOnes) & ~kLaneHighBits;
  const std::uint64_t fromA = low + (0x80 - 'a') * kLaneOnes;
  const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kLaneOnes;
  return fromA & ~pastZ & ~bytes & kLaneHighBits;
}

/// The lanes that hold `byte`.
constexpr std::uint64_t equalLanes(std::uint64_t bytes, unsigned char byte) {
  // A lane is zero after the exclusive or exactly where it held the byte; adding 0x7F to its
  // low seven bits sets its high bit unless both are zero, and no sum carries into the next
  // lane.
  const std::uint64_t differences = bytes ^ (byte * kLaneOnes);
  const std::uint64_t lowBits = ~kLaneHighBits;
  return ~(((differences & lowBits) + lowBits) | differences) & kLaneHighBits;
}

/// Each lane as upperCaseByte makes it: a to z turned into A to Z.
constexpr std::uint64_t upperCaseLanes(std::uint64_t bytes) {
  return bytes & ~(asciiLetterLanes(bytes) >> 2);
}

}  // namespace ostrel
