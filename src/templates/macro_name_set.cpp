#include "templates/macro_name_set.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "text/ascii.h"
#include "text/byte_lanes.h"

namespace ostrel {
namespace {

constexpr std::size_t kHeadBytes = 8;
// The key of a byte after a name's first letter that is neither a letter nor a digit.
constexpr unsigned kOther = 26 + 10;

// The key of the byte after a name's first letter: a letter whatever its case, a digit, or
// anything else.
constexpr unsigned char keyOf(unsigned char byte) {
  if (isAsciiLetter(byte))
    return static_cast<unsigned char>(upperCaseByte(byte) - 'A');
  if (byte >= '0' && byte <= '9')
    return static_cast<unsigned char>(26 + (byte - '0'));
  return kOther;
}

constexpr std::array<unsigned char, 256> kSecondKeyOf = [] {
  std::array<unsigned char, 256> keys{};
  for (unsigned byte = 0; byte < 256; ++byte)
    keys[byte] = keyOf(static_cast<unsigned char>(byte));
  return keys;
}();

unsigned secondKey(unsigned char byte) {
  return kSecondKeyOf[byte];
}

// Up to eight bytes of `text` from `from`, the first in the low lane, with letters in capitals.
// The lanes past the end are zero, which no name holds.
std::uint64_t foldedHead(std::string_view text, std::size_t from) {
  return upperCaseLanes(loadLanes(text.data() + from, text.size() - from));
}

}  // namespace

// How far the text after the "%" (from `from` on, `head` its first bytes folded) and the name
// at `index` agree, whatever the case of the text's letters: the number of bytes of the name
// after its "%" that match, up to the first that does not.
std::size_t MacroNameSet::agreement(std::uint64_t head, std::string_view text, std::size_t from,
                                    int index) const {
  const std::uint64_t difference = (head ^ heads_[index]) & headMasks_[index];
  if (difference != 0)
    return static_cast<std::size_t>(std::countr_zero(difference)) / 8;
  const std::string_view rest = names_[index]->view().substr(1);
  std::size_t offset = std::min(kHeadBytes, rest.size());
  while (offset < rest.size() && from + offset < text.size() &&
         upperCaseByte(static_cast<unsigned char>(text[from + offset])) ==
             static_cast<unsigned char>(rest[offset]))
    ++offset;
  return offset;
}

bool MacroNameSet::standsAt(std::uint64_t head, std::string_view text, std::size_t from,
                            int index) const {
  if (((head ^ heads_[index]) & headMasks_[index]) != 0)
    return false;
  const std::size_t length = restLengths_[index];
  if (length <= kHeadBytes)
    return true;
  if (from + length > text.size())
    return false;
  const unsigned char* rest = names_[index]->bytes() + 1;
  for (std::size_t offset = kHeadBytes; offset < length; ++offset) {
    if (upperCaseByte(static_cast<unsigned char>(text[from + offset])) != rest[offset])
      return false;
  }
  return true;
}

MacroNameSet::MacroNameSet(std::span<const ShortText* const> names) {
  static_assert(kOther + 1 == kSecondKeys, "every key has its row");
  for (const ShortText* name : names) {
    if (count_ == kMostNames)
      break;
    unsigned char first = name->length() > 1 ? upperCaseByte(name->at(2)) : 0;
    const std::string_view rest = name->view().substr(name->empty() ? 0 : 1);
    if (first >= 'A' && first <= 'Z') {
      const std::uint32_t bit = std::uint32_t{1} << count_;
      byFirstLetter_[first - 'A'] |= bit;
      // A name of one letter stands whatever comes after it.
      for (unsigned second = 0; second < kSecondKeys; ++second) {
        if (rest.size() == 1 || secondKey(static_cast<unsigned char>(rest[1])) == second)
          byFirstTwo_[first - 'A'][second] |= bit;
      }
    }
    if (!std::all_of(rest.begin(), rest.end(),
                     [](char byte) { return isAsciiLetter(static_cast<unsigned char>(byte)); }))
      namesWithNonLetters_ |= std::uint32_t{1} << count_;
    heads_[count_] = loadLanes(rest.data(), rest.size());
    restLengths_[count_] = static_cast<std::uint8_t>(rest.size());
    headMasks_[count_] = (firstLanes(rest.size()) >> 7) * 0xFF;  // whole lanes
    names_[count_++] = name;
  }
  for (int longer = 0; longer < count_; ++longer) {
    for (int shorter = 0; shorter < count_; ++shorter) {
      const std::string_view begun = names_[longer]->view();
      const std::string_view name = names_[shorter]->view();
      if ((namesWithNonLetters_ >> longer & 1) != 0 && name.size() < begun.size() &&
          begun.substr(0, name.size()) == name)
        beginsANameWithNonLetters_ = true;
    }
  }
}

// Keeps the place of the one name standing at `at`; the places are no longer complete when
// there is no room, or when more than one name stands there.
void MacroNameSet::placeName(TemplateScan& scan, std::size_t at, int index, int standing) {
  if (!scan.placesComplete_ || standing != 1 || scan.placeCount_ == TemplateScan::kMostPlaces) {
    scan.placesComplete_ = false;
    return;
  }
  scan.places_[scan.placeCount_++] = {static_cast<std::uint8_t>(at),
                                      static_cast<std::uint8_t>(index)};
}

bool MacroNameSet::markStanding(TemplateScan& scan, std::string_view pattern,
                                std::size_t at) const {
  const std::size_t from = at + 1;
  const std::uint64_t head = foldedHead(pattern, from);
  const unsigned first = static_cast<unsigned>(head & 0xFF) - 'A';
  const unsigned second =
      from + 1 < pattern.size() ? secondKey(static_cast<unsigned char>(pattern[from + 1])) : kOther;
  int standing = 0;
  int standingIndex = 0;
  for (std::uint32_t candidates = byFirstTwo_[first][second]; candidates != 0;
       candidates &= candidates - 1) {
    const int index = std::countr_zero(candidates);
    if (standsAt(head, pattern, from, index)) {
      scan.held_ |= std::uint32_t{1} << index;
      standingIndex = index;
      ++standing;
    }
  }
  if (standing == 0)
    return false;
  placeName(scan, at, standingIndex, standing);
  return true;
}

std::size_t MacroNameSet::noteUnknown(TemplateScan& scan, std::string_view pattern,
                                      std::size_t at) const {
  const std::size_t from = at + 1;
  std::size_t end = from;
  while (end < pattern.size() && isAsciiLetter(static_cast<unsigned char>(pattern[end])))
    ++end;
  const std::uint64_t head = foldedHead(pattern, from);
  const unsigned first = static_cast<unsigned>(head & 0xFF) - 'A';
  // No name stands here, so a name that agrees with all the letters is longer than they are.
  std::uint32_t begun = 0;
  for (std::uint32_t candidates = byFirstLetter_[first]; candidates != 0;
       candidates &= candidates - 1) {
    const int index = std::countr_zero(candidates);
    if (agreement(head, pattern, from, index) >= end - from)
      begun |= std::uint32_t{1} << index;
  }
  if (scan.unknownCount_ < TemplateScan::kMostUnknown) {
    scan.begun_[scan.unknownCount_] = begun;
    scan.unknown_[scan.unknownCount_++] = pattern.substr(at, end - at);
  }
  return end;
}

TemplateScan MacroNameSet::scan(std::string_view pattern) const {
  TemplateScan scan;
  scan.placesComplete_ = pattern.size() <= ShortText::kCapacity;
  const char* data = pattern.data();
  std::size_t from = 0;
  while (const void* found = std::memchr(data + from, '%', pattern.size() - from)) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    from = at + 1;
    if (from == pattern.size() || !isAsciiLetter(static_cast<unsigned char>(pattern[from])))
      continue;
    // Where no name stands, the letters could still be one begun, or begin one.
    if (!markStanding(scan, pattern, at))
      from = noteUnknown(scan, pattern, at);
  }
  return scan;
}

}  // namespace ostrel
