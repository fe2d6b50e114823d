#pragma once

#include <string>
#include <string_view>

namespace ostrel {

/// `bytes` as code page 866 shows them, in UTF-8: the ASCII bytes as they are, each other byte
/// as the Cyrillic letter, line drawing or sign that code page 866 gives it.
std::string codePage866ToUtf8(std::string_view bytes);

}  // namespace ostrel
