#include "templates/macro_name_set.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/ascii.h"

namespace ostrel {
namespace {

// How far the text after the "%" at `at` and `name` (with its "%") agree, whatever the case of
// the text's letters: the number of bytes of the name after its "%" that match, up to the first
// that does not.
std::size_t agreement(std::string_view text, std::size_t at, std::string_view name) {
  std::size_t offset = 1;
  const std::size_t room = text.size() - at;
  while (offset < name.size() && offset < room &&
         upperCaseByte(static_cast<unsigned char>(text[at + offset])) ==
             static_cast<unsigned char>(name[offset]))
    ++offset;
  return offset - 1;
}

}  // namespace

MacroNameSet::MacroNameSet(std::span<const ShortText* const> names) {
  for (const ShortText* name : names) {
    if (count_ == kMostNames)
      break;
    unsigned char first = name->length() > 1 ? upperCaseByte(name->at(2)) : 0;
    if (first >= 'A' && first <= 'Z')
      byFirstLetter_[first - 'A'] |= std::uint32_t{1} << count_;
    names_[count_++] = name;
  }
}

TemplateScan MacroNameSet::scan(std::string_view pattern) const {
  TemplateScan scan;
  const char* data = pattern.data();
  std::size_t from = 0;
  while (const void* found = std::memchr(data + from, '%', pattern.size() - from)) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    from = at + 1;
    if (from == pattern.size() || !isAsciiLetter(static_cast<unsigned char>(pattern[from])))
      continue;
    // How far each name of the letter agrees with the text; one that agrees whole stands here.
    std::size_t agreed[kMostNames];
    std::size_t nameLengths[kMostNames];
    int candidateCount = 0;
    bool stands = false;
    const unsigned char first = upperCaseByte(static_cast<unsigned char>(pattern[from]));
    for (std::uint32_t candidates = byFirstLetter_[first - 'A']; candidates != 0;
         candidates &= candidates - 1) {
      const int index = std::countr_zero(candidates);
      const std::string_view name = names_[index]->view();
      agreed[candidateCount] = agreement(pattern, at, name);
      nameLengths[candidateCount] = name.size() - 1;
      if (agreed[candidateCount] == nameLengths[candidateCount]) {
        scan.held_ |= std::uint32_t{1} << index;
        stands = true;
      }
      ++candidateCount;
    }
    if (stands)
      continue;
    // No name stands here: the letters could still be one begun, or begin one.
    std::size_t end = from;
    while (end < pattern.size() && isAsciiLetter(static_cast<unsigned char>(pattern[end])))
      ++end;
    bool couldBeSome = false;
    for (int candidate = 0; candidate < candidateCount && !couldBeSome; ++candidate)
      couldBeSome = agreed[candidate] >= std::min(nameLengths[candidate], end - from);
    if (!couldBeSome && scan.unknownCount_ < TemplateScan::kMostUnknown)
      scan.unknown_[scan.unknownCount_++] = pattern.substr(at, end - at);
    from = end;
  }
  return scan;
}

}  // namespace ostrel
