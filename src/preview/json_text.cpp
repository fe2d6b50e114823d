#include "preview/json_text.h"

#include "preview/code_page_866.h"

namespace ostrel {

void appendJsonString(std::string_view bytes, std::string& into) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  into.push_back('"');
  for (char byte : bytes) {
    auto value = static_cast<unsigned char>(byte);
    switch (value) {
      case '"':
        into.append("\\\"");
        continue;
      case '\\':
        into.append("\\\\");
        continue;
      case '\b':
        into.append("\\b");
        continue;
      case '\f':
        into.append("\\f");
        continue;
      case '\n':
        into.append("\\n");
        continue;
      case '\r':
        into.append("\\r");
        continue;
      case '\t':
        into.append("\\t");
        continue;
      default:
        break;
    }
    if (value < 0x20 || value == 0x7F) {
      into.append("\\u00");
      into.push_back(kHex[value >> 4]);
      into.push_back(kHex[value & 15]);
      continue;
    }
    appendUtf8(codePage866Character(value), into);
  }
  into.push_back('"');
}

}  // namespace ostrel
