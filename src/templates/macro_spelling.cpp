/*
 * Finds the "%" words of a template that can be none of the given names, by collecting the ASCII
 * letters after each "%" and comparing them with the names over the shorter length.
 */
#include "templates/macro_spelling.h"

#include <algorithm>

#include "text/ascii.h"

namespace ostrel {
namespace {

// Whether the shorter of `letters` and `name` (without its "%") begins the longer one.
bool couldBe(std::string_view letters, std::string_view name) {
  // "PROGRESS" against "%PROGRESS1" compares 8 letters and matches. A name must hold at least its
  // "%", or size() - 1 wraps around.
  std::size_t length = std::min(letters.size(), name.size() - 1);
  for (std::size_t index = 0; index < length; ++index) {
    if (upperCaseByte(static_cast<unsigned char>(letters[index])) !=
        static_cast<unsigned char>(name[index + 1]))
      return false;
  }
  return true;
}

}  // namespace

std::vector<std::string_view> unknownMacroNames(std::string_view pattern,
                                                std::span<const std::string_view> names) {
  std::vector<std::string_view> unknown;
  for (std::size_t percent = pattern.find('%'); percent != std::string_view::npos;
       percent = pattern.find('%', percent + 1)) {
    std::size_t end = percent + 1;
    while (end < pattern.size() && isAsciiLetter(static_cast<unsigned char>(pattern[end])))
      ++end;
    std::string_view letters = pattern.substr(percent + 1, end - percent - 1);
    // couldBe accepts empty letters for any name, so this matters when `names` is empty: a bare
    // "%" would then be reported.
    if (letters.empty())
      continue;
    bool known = std::any_of(names.begin(), names.end(),
                             [letters](std::string_view name) { return couldBe(letters, name); });
    // The result holds views into `pattern`, whose characters must outlive it.
    if (!known)
      unknown.push_back(pattern.substr(percent, end - percent));
  }
  return unknown;
}

}  // namespace ostrel
