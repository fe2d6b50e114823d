#pragma once

#include <bitset>
#include <cstdint>

#include "text/short_text.h"

namespace ostrel {

/// Replaces every occurrence of `name` in `pattern` as it stands now, found regardless of the
/// case of ASCII letters, left to right without overlap, by `value`. Inserted values are not
/// searched again; the result keeps its first 255 bytes.
void expandMacro(ShortText& pattern, const ShortText& name, const ShortText& value);

/// Expands "%QUOTE" into the double quote, which no template can hold itself.
void expandQuoteMacro(ShortText& pattern);

/// The macro names a template holds as it stands when this is made; later fills do not change
/// the answers. It finds the "%" bytes once, so that asking for many names costs no search
/// each.
class HeldMacros {
 public:
  explicit HeldMacros(const ShortText& pattern);
  /// Whether `name` occurs, found regardless of the case of ASCII letters; an empty name never
  /// does.
  bool contains(const ShortText& name) const;

 private:
  ShortText pattern_;
  std::uint8_t percentIndexes_[ShortText::kCapacity];
  int percentCount_ = 0;
  // The bytes right after a "%", folded: most names are ruled out by their second byte alone.
  std::bitset<256> bytesAfterPercent_;
};

}  // namespace ostrel
