#include "text/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

using namespace std::string_literals;

TEST(EscapedText, WritesWhatATerminalWouldObeyAsHex) {
  const struct {
    std::string bytes;
    std::string escaped;
  } cases[] = {
      {"year.txt", "year.txt"},
      {"", ""},
      {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},
      {"a\tb\r\n", "a\\x09b\\x0D\\x0A"},
      {"zero\0byte"s, "zero\\x00byte"},
      {"\x7F", "\\x7F"},
      {"C:\\notes\\x41", "C:\\\\notes\\\\x41"},  // a backslash cannot pass for an escape
      // The C1 controls in UTF-8, which a UTF-8 terminal obeys: both bytes.
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},
      {"\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
      // Everything else as it is: UTF-8 letters, a lone C2, and code page 866 letters, whose
      // capitals lie where the C1 controls would on their own.
      {"\xC2\xA0\xD0\x94\xE2\x96\x88", "\xC2\xA0\xD0\x94\xE2\x96\x88"},
      {"\xC2", "\xC2"},
      {"\xC2\x7F", "\xC2\\x7F"},
      {"\x80\x9B\x9F\xA4\xAD\xEF", "\x80\x9B\x9F\xA4\xAD\xEF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(escapeText(c.bytes), c.escaped) << c.escaped;
}

TEST(EscapedText, WritesOnlyWholeEscapesIntoTheRoomGiven) {
  const struct {
    std::string bytes;
    std::size_t room;
    std::string escaped;
  } cases[] = {
      {"ab\x1B", 5, "ab"}, {"ab\x1B", 6, "ab\\x1B"},      {"a\\", 2, "a"},
      {"\xC2\x9B", 7, ""}, {"\xC2\x9B", 8, "\\xC2\\x9B"}, {"abc", 0, ""},
  };
  for (const auto& c : cases) {
    std::string out(c.room, '-');
    out.resize(escapeText(c.bytes, out.data(), out.size()));
    EXPECT_EQ(out, c.escaped) << c.escaped << " in " << c.room;
  }
}

}  // namespace
}  // namespace ostrel
