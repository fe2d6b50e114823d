#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace ostrel {

/// The "%" and letters in `pattern` that cannot be one of `names` (each "%" and capitals):
/// their letters begin no name and no name begins with them, whatever their case. Most likely
/// a name misspelt. A "%" with no letter after it is no name and is left out.
std::vector<std::string_view> unknownMacroNames(std::string_view pattern,
                                                std::span<const std::string_view> names);

}  // namespace ostrel
