#pragma once

#include <optional>

#include "text/short_text.h"

namespace ostrel {

/// Cuts a control-file line into its fields from front to back. Both entry kinds begin alike:
/// the spaces at both ends go, then the first byte, whatever it is (the opening double quote).
class LineCutter {
 public:
  explicit LineCutter(const ShortText& line);

  /// The bytes in front of the next `separator`, dropped together with it; nullopt when the
  /// separator does not occur in what is left.
  std::optional<ShortText> takeUntil(unsigned char separator);
  /// Drops everything up to and including the next `separator`; false when there is none.
  bool skipPast(unsigned char separator);
  /// Drops the first `count` bytes of what is left.
  void drop(int count) { deleteSlice(rest_, 1, count); }
  /// What is left, the bytes not cut off yet.
  const ShortText& rest() const { return rest_; }

 private:
  ShortText rest_;
};

}  // namespace ostrel
