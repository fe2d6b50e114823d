#pragma once

#include <cstdint>
#include <string_view>

namespace ostrel {

/// A byte string of 0 to 255 bytes, held by value with its length. Any byte may occur,
/// the zero byte included; there is no terminator. Positions are 1-based.
class ShortText {
 public:
  static constexpr int kCapacity = 255;

  ShortText() = default;
  /// The first 255 bytes of `bytes`.
  explicit ShortText(std::string_view bytes);

  int length() const { return length_; }
  bool empty() const { return length_ == 0; }
  /// The byte at `position`, which must lie from 1 to length().
  unsigned char at(int position) const { return bytes_[position - 1]; }
  const unsigned char* bytes() const { return bytes_; }
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_), length_}; }

  /// Appends what fits of `bytes`; the bytes beyond the 255th are dropped.
  void append(std::string_view bytes);
  /// Appends one byte when there is room for it.
  void append(unsigned char byte);
  /// Cuts the text to its first `length` bytes; a length at or above the current one changes
  /// nothing.
  void truncate(int length);

 private:
  std::uint8_t length_ = 0;
  // Only the first length_ bytes are ever read, so the rest is left unset.
  unsigned char bytes_[kCapacity];
};

/// The bytes from `start` on, at most `count` of them. A start below 1 counts as 1.
ShortText copySlice(const ShortText& text, int start, int count);
/// Removes `count` bytes from `start` on; a start outside the text or a count below 1 changes
/// nothing.
void deleteSlice(ShortText& text, int start, int count);
/// Puts `source` in front of `position` (clamped to 1 .. length + 1), keeping the first 255 bytes.
void insertText(const ShortText& source, ShortText& text, int position);
/// The position of the leftmost occurrence of `needle`, or 0; an empty needle gives 0.
int findText(const ShortText& needle, const ShortText& text);
/// The position of the first byte equal to `byte`, or 0.
int findByte(unsigned char byte, const ShortText& text);
bool textEquals(const ShortText& a, const ShortText& b);
/// Unsigned byte order, a prefix first: negative when `a` comes first, 0 when equal, else positive.
int compareTexts(const ShortText& a, const ShortText& b);
/// The text without the spaces (byte 32 only) at both ends.
ShortText trimSpaces(const ShortText& text);
std::string_view trimSpaces(std::string_view bytes);
/// The text with a to z turned into A to Z; every other byte stays.
ShortText upperCaseAscii(const ShortText& text);

}  // namespace ostrel
