/*
 * Checks upperCaseBytes, which works on eight bytes in one word, against upperCaseByte applied to
 * each byte by itself, first with chosen neighbours and then with random words.
 */
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace ostrel {
namespace {

// The reference result: each byte is taken out, converted alone and put back in its place, so no
// lane can affect another.
std::uint64_t upperCaseEachByte(std::uint64_t bytes) {
  std::uint64_t result = 0;
  for (int lane = 0; lane < 8; ++lane) {
    auto byte = static_cast<unsigned char>(bytes >> (8 * lane));
    result |= std::uint64_t{upperCaseByte(byte)} << (8 * lane);
  }
  return result;
}

// A carry or borrow between lanes would show at the edges of the letters and of the high bit.
TEST(UpperCaseBytes, AgreesWithUpperCaseByteInEveryLaneBesideAnyNeighbours) {
  const unsigned char neighbours[] = {0x00, '@', 'A',  'Z',  '`',  'a',
                                      'z',  '{', 0x7F, 0x80, 0xE1, 0xFF};
  for (int lane = 0; lane < 8; ++lane) {
    for (unsigned char neighbour : neighbours) {
      for (int byte = 0; byte < 256; ++byte) {
        // The product repeats the neighbour in all eight lanes, then one lane is replaced: 'A'
        // around 'a' in lane 1 gives 0x4141414141416141.
        std::uint64_t bytes = neighbour * 0x0101010101010101u;
        bytes &= ~(std::uint64_t{0xFF} << (8 * lane));
        bytes |= std::uint64_t(byte) << (8 * lane);
        ASSERT_EQ(upperCaseBytes(bytes), upperCaseEachByte(bytes))
            << "byte " << byte << " in lane " << lane << " beside " << int(neighbour);
      }
    }
  }
  // The fixed seed gives the same words on every run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int trial = 0; trial < 100000; ++trial) {
    std::uint64_t bytes = random();
    ASSERT_EQ(upperCaseBytes(bytes), upperCaseEachByte(bytes)) << std::hex << bytes;
  }
}

}  // namespace
}  // namespace ostrel
