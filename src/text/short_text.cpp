#include "text/short_text.h"

#include <algorithm>
#include <cstring>

#include "text/ascii.h"

namespace ostrel {

ShortText::ShortText(std::string_view bytes) {
  append(bytes);
}

void ShortText::append(std::string_view bytes) {
  std::size_t room = static_cast<std::size_t>(kCapacity - length_);
  std::size_t count = std::min(room, bytes.size());
  if (count == 0)
    return;
  std::memcpy(bytes_ + length_, bytes.data(), count);
  length_ = static_cast<std::uint8_t>(length_ + count);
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

ShortText copySlice(const ShortText& text, int start, int count) {
  ShortText result;
  if (start < 1)
    start = 1;
  if (count <= 0 || start - 1 >= text.length())
    return result;
  int available = text.length() - (start - 1);
  result.append(text.view().substr(start - 1, std::min(count, available)));
  return result;
}

void deleteSlice(ShortText& text, int start, int count) {
  if (start < 1 || start > text.length() || count <= 0)
    return;
  int removed = std::min(count, text.length() - start + 1);
  std::string_view rest = text.view().substr(start - 1 + removed);
  ShortText tail(rest);
  text.truncate(start - 1);
  text.append(tail.view());
}

void insertText(const ShortText& source, ShortText& text, int position) {
  if (source.empty())
    return;
  position = std::clamp(position, 1, text.length() + 1);
  if (position > ShortText::kCapacity)
    return;
  ShortText tail(text.view().substr(position - 1));
  text.truncate(position - 1);
  text.append(source.view());
  text.append(tail.view());
}

int findText(const ShortText& needle, const ShortText& text) {
  if (needle.empty())
    return 0;
  std::size_t found = text.view().find(needle.view());
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

int findByte(unsigned char byte, const ShortText& text) {
  if (text.empty())
    return 0;
  const void* found = std::memchr(text.bytes(), byte, static_cast<std::size_t>(text.length()));
  if (found == nullptr)
    return 0;
  return static_cast<int>(static_cast<const unsigned char*>(found) - text.bytes()) + 1;
}

bool textEquals(const ShortText& a, const ShortText& b) {
  return a.view() == b.view();
}

int compareTexts(const ShortText& a, const ShortText& b) {
  // string_view compares through char_traits<char>, which orders bytes as unsigned values.
  return a.view().compare(b.view());
}

ShortText trimSpaces(const ShortText& text) {
  return ShortText(trimSpaces(text.view()));
}

std::string_view trimSpaces(std::string_view bytes) {
  std::size_t first = bytes.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
}

ShortText upperCaseAscii(const ShortText& text) {
  ShortText result;
  for (int position = 1; position <= text.length(); ++position) {
    result.append(upperCaseByte(text.at(position)));
  }
  return result;
}

}  // namespace ostrel
