/*
 * Turns bytes into text that a terminal shows rather than obeys. The buffer form of escapeText
 * does the work and stops at the first item that does not fit whole; the string form calls it with
 * room for the worst case.
 */
#include "text/escaped_text.h"

namespace ostrel {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// A byte a terminal obeys rather than shows, on its own.
bool isControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// The UTF-8 form of a C1 control (U+0080 to U+009F), which a UTF-8 terminal obeys as well.
bool isControlSequence(std::string_view bytes, std::size_t at) {
  // The mask keeps the top three bits, so 0x80 to 0x9F match and 0xA0 does not. A C2 at the very
  // end is no sequence.
  return static_cast<unsigned char>(bytes[at]) == 0xC2 && at + 1 < bytes.size() &&
         (static_cast<unsigned char>(bytes[at + 1]) & 0xE0) == 0x80;
}

// Writes four bytes and no terminator; the caller must have checked the room.
std::size_t writeHex(unsigned char byte, char* out) {
  out[0] = '\\';
  out[1] = 'x';
  out[2] = kHex[byte >> 4];
  out[3] = kHex[byte & 15];
  return 4;
}

}  // namespace

std::size_t escapeText(std::string_view bytes, char* out, std::size_t room) {
  std::size_t written = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (isControlSequence(bytes, at)) {
      // Both bytes are escaped or neither. `written` never exceeds `room`, so the subtraction
      // cannot wrap.
      if (room - written < 2 * kMostEscapedBytes)
        break;
      written += writeHex(byte, out + written);
      // Moving `at` on here keeps the loop from writing the second byte again, unescaped.
      written += writeHex(static_cast<unsigned char>(bytes[++at]), out + written);
    } else if (isControl(byte)) {
      if (room - written < kMostEscapedBytes)
        break;
      written += writeHex(byte, out + written);
    } else if (byte == '\\') {
      if (room - written < 2)
        break;
      out[written++] = '\\';
      out[written++] = '\\';
    } else {
      if (room == written)
        break;
      out[written++] = static_cast<char>(byte);
    }
  }
  return written;
}

std::string escapeText(std::string_view bytes) {
  std::string text(bytes.size() * kMostEscapedBytes, '\0');
  text.resize(escapeText(bytes, text.data(), text.size()));
  return text;
}

void appendHexDigits(unsigned char byte, std::string& into) {
  into.push_back(kHex[byte >> 4]);
  into.push_back(kHex[byte & 15]);
}

}  // namespace ostrel
