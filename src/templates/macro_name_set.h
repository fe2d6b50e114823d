#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "text/short_text.h"

namespace ostrel {

class MacroNameSet;

/// What one walk over a template found: which names of the set it holds, and the "%" with
/// letters that can be none of them (most likely a name misspelt).
class TemplateScan {
 public:
  static constexpr int kMostUnknown = 4;

  /// Whether the template holds the name at `index` of the set, anywhere, whatever its case.
  bool holds(int index) const { return (held_ >> index & 1) != 0; }
  int unknownCount() const { return unknownCount_; }
  /// The "%" and letters of the unknown name `index`, as written.
  std::string_view unknown(int index) const { return unknown_[index]; }

 private:
  friend class MacroNameSet;
  std::uint32_t held_ = 0;
  std::string_view unknown_[kMostUnknown];
  int unknownCount_ = 0;
};

/// The macro names of one kind of entry ("%", a capital, then capitals or digits; at most 32),
/// grouped by
/// their first letter, so that a template is walked once, "%" by "%", for all of them.
class MacroNameSet {
 public:
  static constexpr int kMostNames = 32;

  /// The names are kept as pointers: they must outlive the set.
  explicit MacroNameSet(std::span<const ShortText* const> names);

  /// Which names `pattern` holds, and the "%" with letters that begin no name and that no name
  /// begins (the first four of them). A "%" with no letter after it is no name. The result
  /// keeps views of `pattern`.
  TemplateScan scan(std::string_view pattern) const;

 private:
  std::size_t agreement(std::uint64_t head, std::string_view text, std::size_t from,
                        int index) const;

  const ShortText* names_[kMostNames];
  // The first eight bytes after each name's "%", the first in the low byte, and a mask over
  // those it has.
  std::uint64_t heads_[kMostNames];
  std::uint64_t headMasks_[kMostNames];
  int count_ = 0;
  std::uint32_t byFirstLetter_[26] = {};  // the indexes of the names, as bits
};

}  // namespace ostrel
