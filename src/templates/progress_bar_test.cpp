/*
 * Compares buildProgressBar with bars written out in full, in both styles for each width and
 * fillCount, and then with glyph bytes that include zero and values above 0x7F.
 */
#include "templates/progress_bar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ostrel {
namespace {

// One width and fillCount, with the text expected when `filled` is true and when it is false.
struct BarCase {
  std::int32_t width;
  std::int32_t fillCount;
  std::string filled;
  std::string singleMark;
};

TEST(BuildProgressBar, DrawsBothStyles) {
  // The base glyphs in front of a single mark on position 255, the last one that is drawn.
  const std::string dots254(254, '.');
  // The wide cases lie around the cut at 255: with width 300, fillCount 255 still shows its single
  // mark as the last byte and 256 shows none, while the filled style gives 255 marks for both.
  const BarCase cases[] = {
      {10, 3, "###.......", "..#......."},
      {10, 0, "#.........", "#........."},
      {10, -5, "#.........", "#........."},
      {10, INT32_MIN, "#.........", "#........."},
      {10, 12, "##########", ".........#"},
      {10, INT32_MAX, "##########", ".........#"},
      {10, 10, "##########", ".........#"},
      {10, 1, "#.........", "#........."},
      {1, 0, "#", "#"},
      {1, 1, "#", "#"},
      {1, 7, "#", "#"},
      {20, 4, "####................", "...#................"},
      {300, 300, std::string(255, '#'), std::string(255, '.')},
      {300, 280, std::string(255, '#'), std::string(255, '.')},
      {300, 255, std::string(255, '#'), dots254 + "#"},
      {300, 256, std::string(255, '#'), std::string(255, '.')},
      {255, 255, std::string(255, '#'), dots254 + "#"},
      {256, 256, std::string(255, '#'), std::string(255, '.')},
      {INT32_MAX, 2, "##" + std::string(253, '.'), ".#" + std::string(253, '.')},
      {INT32_MAX, INT32_MAX, std::string(255, '#'), std::string(255, '.')},
      // A width below 1 draws nothing.
      {0, 0, "", ""},
      {0, 5, "", ""},
      {-1, 1, "", ""},
      {INT32_MIN, INT32_MIN, "", ""},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " fillCount " << c.fillCount);
    EXPECT_EQ(buildProgressBar('.', '#', c.width, c.fillCount, true).view(), c.filled);
    EXPECT_EQ(buildProgressBar('.', '#', c.width, c.fillCount, false).view(), c.singleMark);
  }
}

TEST(BuildProgressBar, HoldsAnyGlyphBytes) {
  // The explicit length keeps the zero bytes, at which a string made from the pointer alone would
  // end.
  EXPECT_EQ(buildProgressBar(0x00, 0xFF, 5, 2, true).view(), std::string("\xFF\xFF\0\0\0", 5));
  EXPECT_EQ(buildProgressBar(0x00, 0xFF, 5, 2, false).view(), std::string("\0\xFF\0\0\0", 5));
  EXPECT_EQ(buildProgressBar(0xB0, 0xDB, 3, 3, false).view(), "\xB0\xB0\xDB");
}

}  // namespace
}  // namespace ostrel
