#include "preview/json_text.h"

#include "text/code_page_866.h"

namespace ostrel {

void appendJsonString(std::string_view bytes, std::string& into) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The bytes that have an escape of one letter, and those letters.
  static constexpr std::string_view kEscaped = "\"\\\b\f\n\r\t";
  static constexpr std::string_view kLetters = "\"\\bfnrt";
  into.push_back('"');
  for (char byte : bytes) {
    auto value = static_cast<unsigned char>(byte);
    if (std::size_t escape = kEscaped.find(byte); escape != std::string_view::npos) {
      into.push_back('\\');
      into.push_back(kLetters[escape]);
    } else if (value < 0x20 || value == 0x7F) {
      into.append("\\u00");
      into.push_back(kHex[value >> 4]);
      into.push_back(kHex[value & 15]);
    } else {
      appendUtf8(codePage866Character(value), into);
    }
  }
  into.push_back('"');
}

}  // namespace ostrel
