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

/// Fills the names of `set` that were given a value at once, in one walk over the places that
/// `scan` (the set's scan of `pattern` as it is now) found, when that gives what filling them
/// one after the other gives; false, leaving `pattern` as it is, when it might not.
bool fillInOneWalk(ShortText& pattern, const MacroNameSet& set, const TemplateScan& scan,
                   const MacroValues& values);
/// The same walk over `pattern`, a text of 255 bytes at most, into `filled`.
bool fillInOneWalk(std::string_view pattern, const MacroNameSet& set, const TemplateScan& scan,
                   const MacroValues& values, ShortText& filled);

/// Fills the names of `set` that were given a value, one after the other in the order of the
/// set, each as expandMacro would on the result of the ones before. `scan` is the set's scan of
/// `pattern` as it is now; with it the fills are most often made in one walk over the template.
void expandNames(ShortText& pattern, const MacroNameSet& set, const TemplateScan& scan,
                 const MacroValues& values);

/// The fills of one template, which `scan` was made of, by the names of `set`: the values given,
/// in the order of the set, and which of the names after them can still stand in the template.
class TemplateFill {
 public:
  TemplateFill(const MacroNameSet& set, const TemplateScan& scan)
      : set_(set),
        scan_(scan),
        standing_(scan.heldNames()),
        namesWithNonLetters_(set.namesWithNonLetters()) {}

  /// Whether the name at `index`, after those given a value so far, can still stand in the
  /// template when its turn to be filled comes: the template held it, or a value given before
  /// it is not plain (it could bring the name in, or join it from the text around) or holds a
  /// byte other than a letter that the name holds. A name that cannot stand needs no value:
  /// filling it would change nothing.
  bool canStillStand(int index) const {
    if ((standing_ >> index & 1) != 0)
      return true;
    return (namesWithNonLetters_ >> index & 1) != 0 && valueBeforeCompletes(index);
  }
  /// Gives the name at `index`, after those given a value so far, the value `value`.
  void set(int index, const ShortText& value) {
    values_.set(index, value);
    if ((values_.notPlain() >> index & 1) != 0)
      standing_ |= ~((std::uint32_t{2} << index) - 1);  // every name after it
  }
  /// Fills the names given a value into the template, as expandNames does.
  void fill(ShortText& pattern) const { expandNames(pattern, set_, scan_, values_); }
  /// Fills them into `filled` in one walk over the template, as fillInOneWalk does; false,
  /// with `filled` as it was, when that might not give what filling them one after the other
  /// gives.
  bool fillInOneWalk(std::string_view pattern, ShortText& filled) const {
    return ostrel::fillInOneWalk(pattern, set_, scan_, values_, filled);
  }

 private:
  // Whether a value given before the name at `index` holds a byte of it other than a letter.
  bool valueBeforeCompletes(int index) const;

  const MacroNameSet& set_;
  const TemplateScan& scan_;
  MacroValues values_;
  std::uint32_t standing_;  // the names after the values given that can still stand, as bits
  std::uint32_t namesWithNonLetters_;
};

}  // namespace ostrel
