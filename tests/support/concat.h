#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ostrel::testing {

/// The parts one after the other. Long chains of + on strings make GCC 12 at -O3 warn wrongly
/// of overlapping copies; appending does not.
inline std::string concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts)
    text.append(part);
  return text;
}

}  // namespace ostrel::testing
