#pragma once

#include <cstdint>
#include <string_view>

#include "text/short_text.h"

namespace ostrel {

/// Replaces every occurrence of `name` in `pattern` as it stands now, found regardless of the
/// case of ASCII letters, left to right without overlap, by `value`. Inserted values are not
/// searched again; the result keeps its first 255 bytes.
void expandMacro(ShortText& pattern, const ShortText& name, const ShortText& value);

/// The fills of one template, at most 16, in the order they are to be made: each replaces a
/// macro name by its value.
class MacroFills {
 public:
  static constexpr int kCapacity = 16;

  /// Adds the fill of `name`, which must outlive this, by `value`; ignored once full.
  void add(const ShortText& name, const ShortText& value);
  // The fill keeps a view of the name, which a temporary would leave dangling.
  void add(const ShortText&& name, const ShortText& value) = delete;
  int size() const { return count_; }
  std::string_view name(int fill) const { return fills_[fill].name; }
  const ShortText& value(int fill) const { return fills_[fill].value; }

 private:
  struct Fill {
    std::string_view name;
    ShortText value;
  };
  Fill fills_[kCapacity];
  int count_ = 0;
};

/// Makes the fills one after the other, each on the result of the ones before: the result is
/// the same as that of an expandMacro call per fill, and is most often made in one walk over
/// the template.
void expandMacros(ShortText& pattern, const MacroFills& fills);

}  // namespace ostrel
