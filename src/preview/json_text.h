#pragma once

#include <string>
#include <string_view>

namespace ostrel {

/// Appends `bytes`, text in code page 866, to `into` as a JSON string: in double quotes, in
/// UTF-8, with double quotes, backslashes and control characters (DEL included) escaped.
void appendJsonString(std::string_view bytes, std::string& into);

}  // namespace ostrel
