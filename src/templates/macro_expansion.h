#pragma once

#include <cstdint>
#include <memory>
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
  void set(int index, const ShortText& value) {
    std::construct_at(&slots_[index].value, value);
    given_ |= std::uint32_t{1} << index;
  }
  /// The indexes given a value, as bits.
  std::uint32_t given() const { return given_; }
  /// The value of a name given one.
  const ShortText& value(int index) const { return slots_[index].value; }

 private:
  // A slot holds a value only once it is given one, so that a line pays for the values it
  // fills, not for all that it could.
  union Slot {
    Slot() {}
    ShortText value;
  };
  std::uint32_t given_ = 0;
  Slot slots_[MacroNameSet::kMostNames];
};

/// Fills the names of `set` that were given a value, one after the other in the order of the
/// set, each as expandMacro would on the result of the ones before. `scan` is the set's scan of
/// `pattern` as it is now; with it the fills are most often made in one walk over the template.
void expandNames(ShortText& pattern, const MacroNameSet& set, const TemplateScan& scan,
                 const MacroValues& values);

}  // namespace ostrel
