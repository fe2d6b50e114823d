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

/// Whether any of the `count` bytes at `bytes` is 0x80 or above. Every line's template is
/// asked, so it goes sixteen bytes at a time, the last sixteen overlapping those before them.
inline bool holdsHighByte(const char* bytes, std::size_t count) {
  if (count < 16) {
    if (count < 8)
      return (loadLanes(bytes, count) & kLaneHighBits) != 0;
    return ((loadLanes(bytes, 8) | loadLanes(bytes + count - 8, 8)) & kLaneHighBits) != 0;
  }
  // Two words side by side, which the compilers keep in one vector register.
  using Block = std::uint64_t __attribute__((vector_size(16)));
  Block any;
  std::memcpy(&any, bytes + count - 16, 16);
  for (std::size_t at = 0; at + 16 < count; at += 16) {
    Block block;
    std::memcpy(&block, bytes + at, 16);
    any |= block;
  }
  return ((any[0] | any[1]) & kLaneHighBits) != 0;
}

/// Whether any of the `count` bytes at `bytes` is `byte`. Meant for short texts, such as file
/// names: a word at a time, the last one overlapping those before it.
inline bool holdsByte(const char* bytes, std::size_t count, unsigned char byte) {
  if (count < 8)
    return (equalLanes(loadLanes(bytes, count), byte) & firstLanes(count)) != 0;
  std::uint64_t any =
      equalLanes(loadLanes(bytes, 8), byte) | equalLanes(loadLanes(bytes + count - 8, 8), byte);
  for (std::size_t at = 8; at + 8 < count; at += 8)
    any |= equalLanes(loadLanes(bytes + at, 8), byte);
  return any != 0;
}

}  // namespace ostrel
