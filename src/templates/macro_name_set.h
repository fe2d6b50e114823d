#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "text/short_text.h"

namespace ostrel {

class MacroNameSet;

/// What one walk over a template found: which names of the set it holds, where, and the "%"
/// with letters where none of them stands (most likely a name misspelt, or cut short).
class TemplateScan {
 public:
  static constexpr int kMostUnknown = 4;
  static constexpr int kMostPlaces = 64;

  /// A name of the set where it stands: the offset of its "%" and its index in the set.
  struct Place {
    std::uint8_t at;
    std::uint8_t index;
  };

  /// Whether the template holds the name at `index` of the set, anywhere, whatever its case.
  bool holds(int index) const { return (held_ >> index & 1) != 0; }
  /// The names of the set the template holds, as bits.
  std::uint32_t heldNames() const { return held_; }
  int unknownCount() const { return unknownCount_; }
  /// The "%" and letters of the unknown name `index`, as written.
  std::string_view unknown(int index) const { return unknown_[index]; }
  /// The names of the set that the unknown name `index` is the beginning of, as bits; 0 when
  /// it begins none.
  std::uint32_t begun(int index) const { return begun_[index]; }
  /// The places of the names, left to right; all of them only when placesComplete().
  int placeCount() const { return placeCount_; }
  const Place& place(int index) const { return places_[index]; }
  /// False for a template longer than 255 bytes, with more than kMostPlaces names, or with a
  /// "%" where two names of the set stand.
  bool placesComplete() const { return placesComplete_; }

 private:
  friend class MacroNameSet;
  std::uint32_t held_ = 0;
  std::string_view unknown_[kMostUnknown];
  std::uint32_t begun_[kMostUnknown] = {};
  int unknownCount_ = 0;
  bool placesComplete_ = true;
  int placeCount_ = 0;
  Place places_[kMostPlaces];
};

/// The macro names of one kind of entry ("%", a capital, then capitals or digits; at most 32),
/// grouped by
/// their first letter, so that a template is walked once, "%" by "%", for all of them.
class MacroNameSet {
 public:
  static constexpr int kMostNames = 32;

  /// The names are kept as pointers: they must outlive the set.
  explicit MacroNameSet(std::span<const ShortText* const> names);

  /// Which names `pattern` holds and where, and the "%" with letters where no name stands (the
  /// first four of them). A "%" with no letter after it is no name. The result keeps views of
  /// `pattern`.
  TemplateScan scan(std::string_view pattern) const;
  int size() const { return count_; }
  const ShortText& name(int index) const { return *names_[index]; }
  /// The names that hold more than letters after their "%" (a digit, say), as bits.
  std::uint32_t namesWithNonLetters() const { return namesWithNonLetters_; }
  /// Whether a name of the set is the beginning of another, longer one that holds more than
  /// letters.
  bool beginsANameWithNonLetters() const { return beginsANameWithNonLetters_; }

 private:
  // The keys of the byte after a name's first letter: 26 letters, 10 digits, anything else.
  static constexpr unsigned kSecondKeys = 37;

  std::size_t agreement(std::uint64_t head, std::string_view text, std::size_t from,
                        int index) const;
  // Whether the name at `index` stands at the text after a "%", from `from` on.
  bool standsAt(std::uint64_t head, std::string_view text, std::size_t from, int index) const;
  static void placeName(TemplateScan& scan, std::size_t at, int index, int standing);
  // At a "%" with a letter after it: marks the names that stand there; false when none does.
  bool markStanding(TemplateScan& scan, std::string_view pattern, std::size_t at) const;
  // Keeps the letters after the "%" at `at`, where no name stands, as an unknown name, with the
  // names they are the beginning of; returns where the letters end.
  std::size_t noteUnknown(TemplateScan& scan, std::string_view pattern, std::size_t at) const;

  const ShortText* names_[kMostNames];
  // The first eight bytes after each name's "%", the first in the low byte, and a mask over
  // those it has.
  std::uint64_t heads_[kMostNames];
  std::uint64_t headMasks_[kMostNames];
  std::uint8_t restLengths_[kMostNames];  // the bytes after the "%"
  int count_ = 0;
  std::uint32_t byFirstLetter_[26] = {};            // the indexes of the names, as bits
  std::uint32_t byFirstTwo_[26][kSecondKeys] = {};  // and by the byte after the first letter
  std::uint32_t namesWithNonLetters_ = 0;
  bool beginsANameWithNonLetters_ = false;
};

}  // namespace ostrel
