#pragma once

#include <cstdint>
#include <cstring>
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
  void append(std::string_view bytes) {
    // Inline: templates are assembled from many short pieces.
    const std::size_t room = static_cast<std::size_t>(kCapacity - length_);
    const std::size_t count = bytes.size() < room ? bytes.size() : room;
    if (count == 0)
      return;
    std::memcpy(bytes_ + length_, bytes.data(), count);
    length_ = static_cast<std::uint8_t>(length_ + count);
  }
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

/// `bytes` without the spaces (byte 32 only) at both ends.
std::string_view trimSpaces(std::string_view bytes);

}  // namespace ostrel
