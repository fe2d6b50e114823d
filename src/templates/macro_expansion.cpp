#include "templates/macro_expansion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "text/ascii.h"
#include "text/byte_lanes.h"

namespace ostrel {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

bool isCapitalLetter(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z';
}

// The first index from `from` to `last` whose byte folds to `first`, or kNotFound. Every real
// macro name starts with "%", so memchr does the work; only a name starting with a letter has
// to look at both cases.
std::size_t findFirstByte(std::string_view text, std::size_t from, std::size_t last,
                          unsigned char first) {
  if (!isCapitalLetter(first)) {
    const void* found = std::memchr(text.data() + from, first, last - from + 1);
    if (found == nullptr)
      return kNotFound;
    return static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
  }
  for (std::size_t index = from; index <= last; ++index) {
    if (upperCaseByte(static_cast<unsigned char>(text[index])) == first)
      return index;
  }
  return kNotFound;
}

bool restMatches(std::string_view text, std::size_t start, std::string_view name) {
  for (std::size_t offset = 1; offset < name.size(); ++offset) {
    // Names are mostly written as they are asked for, so equal bytes are checked first.
    unsigned char byte = static_cast<unsigned char>(text[start + offset]);
    unsigned char wanted = static_cast<unsigned char>(name[offset]);
    if (byte != wanted && upperCaseByte(byte) != upperCaseByte(wanted))
      return false;
  }
  return true;
}

// The index of the leftmost occurrence of `name` in `text` that starts at `from` or later,
// comparing ASCII letters regardless of case, or kNotFound. `name` is not empty.
std::size_t findFolded(std::string_view text, std::size_t from, std::string_view name) {
  if (name.size() > text.size())
    return kNotFound;
  const std::size_t last = text.size() - name.size();
  const unsigned char first = upperCaseByte(static_cast<unsigned char>(name[0]));
  while (from <= last) {
    from = findFirstByte(text, from, last, first);
    if (from == kNotFound)
      return kNotFound;
    if (restMatches(text, from, name))
      return from;
    ++from;
  }
  return kNotFound;
}

// Occurrences are found in the template as it came in and the result is assembled beside it,
// so an inserted value is never searched again. Once the result is full, nothing after it can
// show, and the search stops.
void expandMacroBytes(ShortText& pattern, std::string_view name, std::string_view value) {
  if (name.empty())
    return;
  const std::string_view original = pattern.view();
  std::size_t occurrence = findFolded(original, 0, name);
  if (occurrence == kNotFound)
    return;
  ShortText result;
  std::size_t copied = 0;
  while (occurrence != kNotFound) {
    result.append(original.substr(copied, occurrence - copied));
    result.append(value);
    copied = occurrence + name.size();
    if (result.length() == ShortText::kCapacity)
      break;
    occurrence = findFolded(original, copied, name);
  }
  result.append(original.substr(copied));
  pattern = result;
}

// Whether the bytes of `name` after its "%" that are not letters (digits, say) all stay out of
// `value`.
bool valueCannotEndName(std::string_view value, std::string_view name) {
  for (std::size_t index = 1; index < name.size(); ++index) {
    const auto byte = static_cast<unsigned char>(name[index]);
    if (!isAsciiLetter(byte) && value.find(static_cast<char>(byte)) != std::string_view::npos)
      return false;
  }
  return true;
}

// Whether a value given to a name of `set` before the one at `index` (the names of `earlier`,
// as bits) holds a byte other than a letter that the name holds, and so could complete it.
bool earlierValueCanComplete(const MacroNameSet& set, const MacroValues& values,
                             std::uint32_t earlier, int index) {
  for (; earlier != 0; earlier &= earlier - 1) {
    if (!valueCannotEndName(values.value(std::countr_zero(earlier)), set.name(index).view()))
      return true;
  }
  return false;
}

// Made at once, the fills take the places the scan found in the template as it is; made one
// after the other, each works on the text the ones before left. Both give the same text when:
// every value is one byte or more with no "%" and no letter, so that no value begins a name
// and removing a name never joins the text around it; no value completes a name (it holds no
// byte that a later name holds besides letters, or nothing in front of it begins a name); and
// a single name stands at each "%", so that no fill takes another's place. The cut at 255
// bytes is checked apart.
bool canFillAtOnce(const MacroNameSet& set, const TemplateScan& scan, const MacroValues& values) {
  if (!scan.placesComplete() || values.notPlain() != 0)
    return false;
  // A value completes a name only right after the beginning of it, where the scan found a "%"
  // and a letter: a name unknown there, or a name of the set that begins the longer one.
  if (scan.unknownCount() == 0 && !set.beginsANameWithNonLetters())
    return true;
  std::uint32_t before = 0;
  for (std::uint32_t given = values.given(); given != 0; given &= given - 1) {
    const int index = std::countr_zero(given);
    const bool hasNonLetters = (set.namesWithNonLetters() >> index & 1) != 0;
    if (hasNonLetters && earlierValueCanComplete(set, values, before, index))
      return false;
    before |= std::uint32_t{1} << index;
  }
  return true;
}

// Whether the fills, made one after the other in the order of the set, all leave the text
// within 255 bytes, so that none of them cuts it.
bool staysWithinCapacity(std::string_view pattern, const MacroNameSet& set,
                         const TemplateScan& scan, const MacroValues& values) {
  // No text between the fills is longer than the template with every fill that lengthens it,
  // which most often settles it at once.
  int longest = static_cast<int>(pattern.size());
  for (int place = 0; place < scan.placeCount(); ++place) {
    const int index = scan.place(place).index;
    if ((values.given() >> index & 1) != 0)
      longest +=
          std::max(0, static_cast<int>(values.value(index).size()) - set.name(index).length());
  }
  if (longest <= ShortText::kCapacity)
    return true;
  int occurrences[MacroNameSet::kMostNames] = {};
  for (int place = 0; place < scan.placeCount(); ++place)
    ++occurrences[scan.place(place).index];
  int length = static_cast<int>(pattern.size());
  for (std::uint32_t given = values.given(); given != 0; given &= given - 1) {
    const int index = std::countr_zero(given);
    const int valueLength = static_cast<int>(values.value(index).size());
    length += occurrences[index] * (valueLength - set.name(index).length());
    if (length > ShortText::kCapacity)
      return false;
  }
  return true;
}

// One walk over the places: each name with a value gives way to it.
void fillAtOnce(std::string_view text, const MacroNameSet& set, const TemplateScan& scan,
                const MacroValues& values, ShortText& result) {
  result.truncate(0);
  std::size_t copied = 0;
  for (int place = 0; place < scan.placeCount(); ++place) {
    const TemplateScan::Place& name = scan.place(place);
    if ((values.given() >> name.index & 1) == 0)
      continue;
    result.append(text.substr(copied, name.at - copied));
    result.append(values.value(name.index));
    copied = name.at + static_cast<std::size_t>(set.name(name.index).length());
  }
  result.append(text.substr(copied));
}

}  // namespace

void expandMacro(ShortText& pattern, const ShortText& name, const ShortText& value) {
  expandMacroBytes(pattern, name.view(), value.view());
}

void MacroValues::set(int index, const ShortText& value) {
  Slot& slot = slots_[index];
  const std::size_t length = static_cast<std::size_t>(value.length());
  std::memset(slot.bytes + (length & ~std::size_t{7}), 0, 8);
  std::memcpy(slot.bytes, value.bytes(), length);
  slot.length = static_cast<std::uint8_t>(length);
  std::uint64_t notPlain = length == 0 ? kLaneHighBits : 0;
  for (std::size_t from = 0; from < length; from += 8) {
    const std::uint64_t lanes = loadLanes(reinterpret_cast<const char*>(slot.bytes) + from, 8);
    notPlain |= asciiLetterLanes(lanes) | equalLanes(lanes, '%');
  }
  const std::uint32_t bit = std::uint32_t{1} << index;
  given_ |= bit;
  notPlain_ = notPlain != 0 ? notPlain_ | bit : notPlain_ & ~bit;
}

bool fillInOneWalk(std::string_view pattern, const MacroNameSet& set, const TemplateScan& scan,
                   const MacroValues& values, ShortText& filled) {
  if (!canFillAtOnce(set, scan, values) || !staysWithinCapacity(pattern, set, scan, values))
    return false;
  fillAtOnce(pattern, set, scan, values, filled);
  return true;
}

bool fillInOneWalk(ShortText& pattern, const MacroNameSet& set, const TemplateScan& scan,
                   const MacroValues& values) {
  ShortText filled;
  if (!fillInOneWalk(pattern.view(), set, scan, values, filled))
    return false;
  pattern = filled;
  return true;
}

void expandNames(ShortText& pattern, const MacroNameSet& set, const TemplateScan& scan,
                 const MacroValues& values) {
  if (values.given() == 0 || fillInOneWalk(pattern, set, scan, values))
    return;
  for (std::uint32_t given = values.given(); given != 0; given &= given - 1) {
    const int index = std::countr_zero(given);
    expandMacroBytes(pattern, set.name(index).view(), values.value(index));
  }
}

bool TemplateFill::valueBeforeCompletes(int index) const {
  const std::uint32_t before = values_.given() & ((std::uint32_t{1} << index) - 1);
  return earlierValueCanComplete(set_, values_, before, index);
}

}  // namespace ostrel
