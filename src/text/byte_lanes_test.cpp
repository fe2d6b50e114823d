#include "text/byte_lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "text/ascii.h"

namespace ostrel {
namespace {

unsigned char laneOf(std::uint64_t bytes, int lane) {
  return static_cast<unsigned char>(bytes >> (8 * lane));
}

// Each test of a lane against its one-byte form.
void expectLanesAgree(std::uint64_t bytes) {
  for (int lane = 0; lane < 8; ++lane) {
    const unsigned char byte = laneOf(bytes, lane);
    const std::uint64_t highBit = std::uint64_t{0x80} << (8 * lane);
    ASSERT_EQ(laneOf(upperCaseLanes(bytes), lane), upperCaseByte(byte))
        << std::hex << bytes << " lane " << lane;
    ASSERT_EQ((asciiLetterLanes(bytes) & highBit) != 0, isAsciiLetter(byte))
        << std::hex << bytes << " lane " << lane;
    for (unsigned char wanted : {'%', '\0', '\x80', '\xFF'}) {
      ASSERT_EQ((equalLanes(bytes, wanted) & highBit) != 0, byte == wanted)
          << std::hex << bytes << " lane " << lane << " byte " << int{wanted};
    }
  }
}

// A carry or borrow between lanes would show at the edges of the letters and of the high bit.
TEST(ByteLanes, EachLaneAgreesWithItsByteBesideAnyNeighbours) {
  const unsigned char neighbours[] = {0x00, '$', '%', '&', '@',  'A',  'Z',  '[',
                                      '`',  'a', 'z', '{', 0x7F, 0x80, 0xE1, 0xFF};
  for (int lane = 0; lane < 8; ++lane) {
    for (unsigned char neighbour : neighbours) {
      for (int byte = 0; byte < 256; ++byte) {
        std::uint64_t bytes = neighbour * kLaneOnes;
        bytes &= ~(std::uint64_t{0xFF} << (8 * lane));
        bytes |= std::uint64_t(byte) << (8 * lane);
        expectLanesAgree(bytes);
      }
    }
  }
  std::mt19937_64 random(7);
  for (int trial = 0; trial < 100000; ++trial)
    expectLanesAgree(random());
}

TEST(ByteLanes, LoadsTheFirstBytesIntoTheLowLanes) {
  const std::string bytes = "\x01\x82%Ab\xFF\x00z9";
  for (std::size_t count = 0; count <= 9; ++count) {
    const std::uint64_t word = loadLanes(bytes.data(), count);
    for (std::size_t lane = 0; lane < 8; ++lane) {
      const unsigned char wanted = lane < count ? static_cast<unsigned char>(bytes[lane]) : 0;
      EXPECT_EQ(laneOf(word, static_cast<int>(lane)), wanted) << count << " " << lane;
    }
    EXPECT_EQ(firstLanes(count),
              count >= 8 ? kLaneHighBits : kLaneHighBits & ((std::uint64_t{1} << 8 * count) - 1));
  }
  EXPECT_EQ(firstLanes(1), 0x80u);
  EXPECT_EQ(firstLanes(3), 0x808080u);
}

// One byte of 0x80 or above at each place of texts of every length up to five words, and the
// bytes beyond the text, which it must not read into its answer.
TEST(ByteLanes, FindsAHighByteAnywhereAndOnlyWithinTheText) {
  for (std::size_t count = 0; count <= 40; ++count) {
    std::string bytes(count, '~');
    bytes += "\x80\xFF";
    EXPECT_FALSE(holdsHighByte(bytes.data(), count)) << count;
    for (std::size_t at = 0; at < count; ++at) {
      for (char high : {'\x80', '\xD0', '\xFF'}) {
        std::string text = bytes;
        text[at] = high;
        EXPECT_TRUE(holdsHighByte(text.data(), count)) << count << " " << at;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel
