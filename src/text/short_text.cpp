/*
 * Fills and cuts a fixed buffer, keeping its length from 0 to 255 so that one byte can hold it,
 * and trims spaces by narrowing a view, without copying.
 */
#include "text/short_text.h"

namespace ostrel {

ShortText::ShortText(std::string_view bytes) {
  append(bytes);
}

void ShortText::append(unsigned char byte) {
  if (length_ == kCapacity)
    return;
  bytes_[length_++] = byte;
}

void ShortText::truncate(int length) {
  if (length < 0)
    length = 0;
  if (length < length_)
    length_ = static_cast<std::uint8_t>(length);
}

std::string_view trimSpaces(std::string_view bytes) {
  std::size_t first = bytes.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
}

}  // namespace ostrel
