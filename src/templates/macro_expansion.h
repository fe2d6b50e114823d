#pragma once

#include <cstdint>
#include <string_view>

#include "templates/macro_name_set.h"
#include "text/short_text.h"

namespace ostrel {

/// Replaces every occurrence of `name` in `pattern` as it stands now, found regardless of the
/// case of ASCII letters, left to right without overlap, by `value`. Inserted values are not
/// searched again; the result keeps its first 255 bytes.
void expandMacro(ShortText& pattern, const ShortText& name, const ShortText& value);

/// The values to fill the names of one MacroNameSet with, by the places of the names in the set.
class MacroValues {
 public:
  /// Gives the name at `index` (below MacroNameSet::kMostNames) the value `value`.
  void set(int index, const ShortText& value);
  /// The indexes given a value, as bits.
  std::uint32_t given() const { return given_; }
  /// The indexes given a value that is empty or holds a "%" or a letter, as bits.
  std::uint32_t notPlain() const { return notPlain_; }
  /// The value of a name given one.
  std::string_view value(int index) const {
    return {reinterpret_cast<const char*>(slots_[index].bytes), slots_[index].length};
  }

 private:
  // A slot is written only when given a value, so that a line pays for the values it fills,
  // not for all that it could; its bytes are padded with zeros to a whole word.
  struct Slot {
    std::uint8_t length;
    alignas(8) unsigned char bytes[ShortText::kCapacity + 1];
  };
  std::uint32_t given_ = 0;
  std::uint32_t notPlain_ = 0;
  Slot slots_[MacroNameSet::kMostNames];
};

/// Fills the names of `set` that were given a value, one after the other in the order of the
/// set, each as expandMacro would on the result of the ones before. `scan` is the set's scan of
/// `pattern` as it is now; with it the fills are most often made in one walk over the template.
void expandNames(ShortText& pattern, const MacroNameSet& set, const TemplateScan& scan,
                 const MacroValues& values);

}  // namespace ostrel
