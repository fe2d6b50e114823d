/*
 * Positions here are 1-based ints, turned into zero-based view offsets by subtracting 1, so a
 * search can return 0 for no match. copySlice and upperCaseAscii build a new text, while
 * deleteSlice and insertText change theirs in place: they set the tail aside, truncate, then
 * append.
 */
#include "support/short_text_operations.h"

#include <algorithm>
#include <cstring>

#include "text/ascii.h"

namespace ostrel::testing {

ShortText copySlice(const ShortText& text, int start, int count) {
  ShortText result;
  if (start < 1)
    start = 1;
  if (count <= 0 || start - 1 >= text.length())
    return result;
  // For "abcdef", start 4 and count 100, 6 - 3 leaves 3 bytes, "def". Comparing count with what is
  // left avoids start + count, which could overflow int.
  int available = text.length() - (start - 1);
  result.append(text.view().substr(start - 1, std::min(count, available)));
  return result;
}

void deleteSlice(ShortText& text, int start, int count) {
  if (start < 1 || start > text.length() || count <= 0)
    return;
  int removed = std::min(count, text.length() - start + 1);
  std::string_view rest = text.view().substr(start - 1 + removed);
  // The tail goes into its own ShortText before text changes, because rest only views the text's
  // bytes.
  ShortText tail(rest);
  text.truncate(start - 1);
  text.append(tail.view());
}

void insertText(const ShortText& source, ShortText& text, int position) {
  if (source.empty())
    return;
  position = std::clamp(position, 1, text.length() + 1);
  // A full text of 255 bytes allows position 256, where no inserted byte would fit.
  if (position > ShortText::kCapacity)
    return;
  ShortText tail(text.view().substr(position - 1));
  text.truncate(position - 1);
  // Source goes in before the tail, so the tail loses bytes first when the result passes 255.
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
  // The search is bounded by length, so zero bytes inside the text can be found and do not end it.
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
  return ShortText(ostrel::trimSpaces(text.view()));
}

ShortText upperCaseAscii(const ShortText& text) {
  ShortText result;
  for (int position = 1; position <= text.length(); ++position) {
    result.append(upperCaseByte(text.at(position)));
  }
  return result;
}

}  // namespace ostrel::testing
