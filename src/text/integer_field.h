#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/short_text.h"

namespace ostrel {

/// Reads a signed 32-bit integer: blanks (space, tab), one sign, an optional base prefix
/// ($ x X 0x 0X for 16, % for 2, & for 8) and digits, nothing after them. A zero byte ends the
/// text. Decimal keeps to the signed range; the other bases take any 32-bit pattern.
std::optional<std::int32_t> parseIntegerField(const ShortText& text);
/// The same for bytes that are not a ShortText of their own, such as a part of a field.
std::optional<std::int32_t> parseIntegerField(std::string_view text);

}  // namespace ostrel
