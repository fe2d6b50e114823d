/*
 * Checks the code page 866 table and its UTF-8 output in three ways: by decoding all bytes and
 * encoding them back, by comparing known Russian words, and by asking the system's iconv where
 * glibc provides it.
 */
#include "text/code_page_866.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>

#include "support/json_reader.h"

#ifdef __GLIBC__
#include <iconv.h>
#endif

namespace ostrel {
namespace {

TEST(CodePage866, EveryByteHasACharacterOfItsOwnAndComesBack) {
  std::set<char32_t> characters;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t character = codePage866Character(static_cast<unsigned char>(byte));
    // insert reports false for a character already in the set, which is how two bytes with one
    // character show up.
    EXPECT_TRUE(characters.insert(character).second) << "byte " << byte << " shares its character";
    if (byte < 0x80) {
      EXPECT_EQ(character, static_cast<char32_t>(byte));
    }
  }
  std::string everyByte(256, '\0');
  // Where char is signed the counter wraps from 0x7F to negative values, which are still the bytes
  // 0x80 to 0xFF.
  std::iota(everyByte.begin(), everyByte.end(), '\0');
  std::string utf8;
  appendUtf8FromCodePage866(everyByte, utf8);
  EXPECT_EQ(testing::codePage866FromUtf8(utf8), everyByte);
}

TEST(CodePage866, TheWordsOfTheProgramComeOutAsRussian) {
  std::string utf8;
  appendUtf8FromCodePage866("\xA4\xAD\xA5\xA9 \xE7\xA0\xE1\xAE\xA2 \x8C\xA5\xE1\xEF\xE6", utf8);
  EXPECT_EQ(utf8,
            "\xD0\xB4\xD0\xBD\xD0\xB5\xD0\xB9 \xD1\x87\xD0\xB0\xD1\x81\xD0\xBE\xD0\xB2 "
            "\xD0\x9C\xD0\xB5\xD1\x81\xD1\x8F\xD1\x86");
  utf8.clear();
  appendUtf8FromCodePage866("\xB0\xDB\xFF", utf8);  // the bar glyphs and a no-break space
  EXPECT_EQ(utf8, "\xE2\x96\x91\xE2\x96\x88\xC2\xA0");
}

// The system's converter, where there is one here, knows the same table.
TEST(CodePage866, AgreesWithTheSystemsConverter) {
#ifdef __GLIBC__
  iconv_t converter = iconv_open("UTF-8", "CP866");
  // iconv_open reports failure as -1 cast to its handle type, not as null.
  if (converter == reinterpret_cast<iconv_t>(-1))
    GTEST_SKIP() << "this system's iconv has no CP866";
  for (int byte = 0; byte < 256; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    // iconv moves both pointers and lowers both counts, so they are set up anew for each byte.
    char* from = in;
    char* to = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(converter, &from, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1));
    std::string mine;
    appendUtf8(codePage866Character(static_cast<unsigned char>(byte)), mine);
    // The room used up is the length of the UTF-8 form: a three-byte character leaves outLeft at
    // 5, and 8 - 5 is 3.
    EXPECT_EQ(mine, std::string(out, sizeof out - outLeft)) << "byte " << byte;
  }
  iconv_close(converter);
#else
  GTEST_SKIP() << "no iconv to compare with";
#endif
}

}  // namespace
}  // namespace ostrel
