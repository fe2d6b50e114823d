/*
 * Turns bytes of code page 866 into a quoted JSON string, one byte at a time, appending to what
 * the caller already has.
 */
#include "preview/json_text.h"

#include "text/code_page_866.h"
#include "text/escaped_text.h"

namespace ostrel {

void appendJsonString(std::string_view bytes, std::string& into) {
  // The bytes that have an escape of one letter, and those letters.
  static constexpr std::string_view kEscaped = "\"\\\b\f\n\r\t";
  static constexpr std::string_view kLetters = "\"\\bfnrt";
  into.push_back('"');
  for (char byte : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative and wrongly pass the test for
    // control characters.
    auto value = static_cast<unsigned char>(byte);
    if (std::size_t escape = kEscaped.find(byte); escape != std::string_view::npos) {
      into.push_back('\\');
      into.push_back(kLetters[escape]);
    } else if (value < 0x20 || value == 0x7F) {
      into.append("\\u00");
      appendHexDigits(value, into);
    } else {
      appendUtf8(codePage866Character(value), into);
    }
  }
  into.push_back('"');
}

}  // namespace ostrel
