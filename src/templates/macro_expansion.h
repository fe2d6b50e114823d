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

/// Whether a value given to a name of `set` before the one at `index` (the names of `earlier`,
/// as bits) holds a byte other than a letter that the name holds, and so could complete it.
bool earlierValueCanComplete(const MacroNameSet& set, const MacroValues& values,
                             std::uint32_t earlier, int index);

/// Whether the name at `index` of `set` can still stand in the template when its turn to be
/// filled comes: the template held it (`scan`), or a value given to a name before it is not
/// plain (it could bring the name in, or join it from the text around) or could complete it.
/// A name that cannot stand needs no value: filling it would change nothing.
inline bool canStillStand(const MacroNameSet& set, const TemplateScan& scan,
                          const MacroValues& values, int index) {
  if (scan.holds(index))
    return true;
  const std::uint32_t earlier = values.given() & ((std::uint32_t{1} << index) - 1);
  if ((values.notPlain() & earlier) != 0)
    return true;
  return (set.namesWithNonLetters() >> index & 1) != 0 &&
         earlierValueCanComplete(set, values, earlier, index);
}

/// Fills the names of `set` that were given a value at once, in one walk over the places that
/// `scan` (the set's scan of `pattern` as it is now) found, when that gives what filling them
/// one after the other gives; false, leaving `pattern` as it is, when it might not.
bool fillInOneWalk(ShortText& pattern, const MacroNameSet& set, const TemplateScan& scan,
                   const MacroValues& values);

/// Fills the names of `set` that were given a value, one after the other in the order of the
/// set, each as expandMacro would on the result of the ones before. `scan` is the set's scan of
/// `pattern` as it is now; with it the fills are most often made in one walk over the template.
void expandNames(ShortText& pattern, const MacroNameSet& set, const TemplateScan& scan,
                 const MacroValues& values);

}  // namespace ostrel
