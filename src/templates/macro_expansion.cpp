#include "templates/macro_expansion.h"

#include <cstring>
#include <string_view>

#include "text/ascii.h"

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

// Fills whose names are "%" and letters, and whose values are bytes other than "%" and
// letters, at least one, cannot meet: an occurrence begins at a "%" of the template, as no
// value brings one in; no name reaches into a value put before or after it; and no two
// occurrences overlap, as no name holds a second "%". So each "%" of the template is taken by
// the first fill, in their order, whose name stands there, whether the fills are made one after
// the other or all at once; as long as no text is cut at 255 bytes, both give the same text.
bool canBeMadeAtOnce(std::string_view name, std::string_view value) {
  if (name.empty() || name[0] != '%' || value.empty())
    return false;
  for (std::size_t index = 1; index < name.size(); ++index) {
    if (!isAsciiLetter(static_cast<unsigned char>(name[index])))
      return false;
  }
  for (char byte : value) {
    if (byte == '%' || isAsciiLetter(static_cast<unsigned char>(byte)))
      return false;
  }
  return true;
}

// The first fill whose name stands at the "%" at `start`, or fills.size(). Every name begins
// with "%".
int fillAt(std::string_view text, std::size_t start, const MacroFills& fills) {
  int fill = 0;
  for (; fill < fills.size(); ++fill) {
    std::string_view name = fills.name(fill);
    if (start + name.size() <= text.size() && restMatches(text, start, name))
      break;
  }
  return fill;
}

// Whether the fills, made one after the other with these numbers of occurrences, all leave the
// text within 255 bytes, so that none of them cuts it.
bool staysWithinCapacity(int length, const MacroFills& fills, const int* occurrences) {
  for (int fill = 0; fill < fills.size(); ++fill) {
    int growth = fills.value(fill).length() - static_cast<int>(fills.name(fill).size());
    length += occurrences[fill] * growth;
    if (length > ShortText::kCapacity)
      return false;
  }
  return true;
}

// One walk over the "%" bytes: at each, the first fill whose name stands there gives its value.
// False, with `pattern` unchanged, when the fills made one after the other would have cut the
// text.
bool expandAtOnce(ShortText& pattern, const MacroFills& fills) {
  const std::string_view text = pattern.view();
  int occurrences[MacroFills::kCapacity] = {};
  ShortText result;
  std::size_t copied = 0;
  for (std::size_t index = text.find('%'); index != kNotFound; index = text.find('%', index)) {
    int fill = fillAt(text, index, fills);
    if (fill == fills.size()) {
      ++index;
      continue;
    }
    result.append(text.substr(copied, index - copied));
    result.append(fills.value(fill).view());
    ++occurrences[fill];
    index += fills.name(fill).size();
    copied = index;
  }
  if (!staysWithinCapacity(static_cast<int>(text.size()), fills, occurrences))
    return false;
  result.append(text.substr(copied));
  pattern = result;
  return true;
}

}  // namespace

void expandMacro(ShortText& pattern, const ShortText& name, const ShortText& value) {
  expandMacroBytes(pattern, name.view(), value.view());
}

void MacroFills::add(const ShortText& name, const ShortText& value) {
  if (count_ == kCapacity)
    return;
  fills_[count_++] = {name.view(), value};
}

void expandMacros(ShortText& pattern, const MacroFills& fills) {
  if (fills.size() == 0)
    return;
  bool atOnce = true;
  for (int fill = 0; fill < fills.size() && atOnce; ++fill)
    atOnce = canBeMadeAtOnce(fills.name(fill), fills.value(fill).view());
  if (atOnce && expandAtOnce(pattern, fills))
    return;
  for (int fill = 0; fill < fills.size(); ++fill)
    expandMacroBytes(pattern, fills.name(fill), fills.value(fill).view());
}

}  // namespace ostrel
