#pragma once

#include <optional>
#include <string_view>

#include "text/short_text.h"

namespace ostrel {

/// Cuts a control-file line into its fields from front to back. Both entry kinds begin alike:
/// the spaces at both ends go, then the first byte, whatever it is (the opening double quote).
/// The cutter only looks into `line`, which must outlive it, as do the fields it hands out:
/// cutting copies nothing.
class LineCutter {
 public:
  explicit LineCutter(const ShortText& line);
  // The fields are views of the line, so a temporary one would leave them dangling.
  explicit LineCutter(const ShortText&& line) = delete;

  /// The line held nothing but spaces.
  bool blank() const { return opening_ < 0; }
  /// The byte dropped as the opening double quote, whatever it was; -1 for a blank line.
  int openingByte() const { return opening_; }

  /// The bytes in front of the next `separator`, dropped together with it; nullopt when the
  /// separator does not occur in what is left.
  std::optional<std::string_view> takeUntil(unsigned char separator);
  /// Drops everything up to and including the next `separator`; false when there is none.
  bool skipPast(unsigned char separator);
  /// Drops the first `count` bytes of what is left, or all of it when fewer are left.
  void drop(std::size_t count) { rest_.remove_prefix(count < rest_.size() ? count : rest_.size()); }
  /// What is left, the bytes not cut off yet.
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  int opening_;
};

}  // namespace ostrel
