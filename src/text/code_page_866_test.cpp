#include "text/code_page_866.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

TEST(CodePage866, ShowsEachByteAsTheCharacterItStandsFor) {
  const struct {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"ASCII stays 7", "ASCII stays 7"},
      // The words of the counts: day, hours, months.
      {"\xA4\xA5\xAD\xEC", "\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x8C"},
      {"\xE7\xA0\xE1\xAE\xA2", "\xD1\x87\xD0\xB0\xD1\x81\xD0\xBE\xD0\xB2"},
      {"\xAC\xA5\xE1\xEF\xE6\xA5\xA2", "\xD0\xBC\xD0\xB5\xD1\x81\xD1\x8F\xD1\x86\xD0\xB5\xD0\xB2"},
      // The first and last capital and small letter, and the letters with marks.
      {"\x80\x9F\xA0\xEF\xF0\xF1", "\xD0\x90\xD0\xAF\xD0\xB0\xD1\x8F\xD0\x81\xD1\x91"},
      // Shades, blocks and lines, as bars use them, and the two that UTF-8 Cyrillic starts with.
      {"\xB0\xB1\xB2\xDB", "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88"},
      {"\xD0\xD1\xC4\xCD", "\xE2\x95\xA8\xE2\x95\xA4\xE2\x94\x80\xE2\x95\x90"},
      {"\xF8\xFC\xFF", "\xC2\xB0\xE2\x84\x96\xC2\xA0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(codePage866ToUtf8(c.bytes), c.utf8);
}

}  // namespace
}  // namespace ostrel
