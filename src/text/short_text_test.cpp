/*
 * Checks that a short text stops growing at 255 bytes on each way of adding to it, and that
 * trimming takes byte 32 alone, from the ends alone.
 */
#include "text/short_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

ShortText text(std::string_view bytes) {
  return ShortText(bytes);
}
std::string str(const ShortText& value) {
  return std::string(value.view());
}

TEST(ShortText, ConstructionAndAppendStopAt255Bytes) {
  EXPECT_EQ(text(std::string(300, 'q')).length(), 255);
  ShortText grown = text(std::string(254, 'q'));
  // One byte of room is left, so of "abc" only the a goes in; the single-byte append after it
  // finds the text full and changes nothing.
  grown.append("abc");
  EXPECT_EQ(str(grown), std::string(254, 'q') + "a");
  grown.append(static_cast<unsigned char>('!'));
  EXPECT_EQ(grown.length(), 255);
}

TEST(ShortText, TrimSpacesRemovesOnlyByte32AtTheEnds) {
  struct Case {
    const char* input;
    const char* result;
  };
  const Case cases[] = {
      {"  x", "x"},
      {"x  ", "x"},
      {" a ", "a"},
      {"a  b", "a  b"},
      {"   ", ""},
      {"", ""},
      {" \t x \t ", "\t x \t"},
      {"\ta\t", "\ta\t"},
      {"\xA0x\xA0", "\xA0x\xA0"},
      {"\r\n", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(trimSpaces(c.input), c.result);
  }
}

}  // namespace
}  // namespace ostrel
