#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel {

/// The most bytes one byte becomes when escaped: \xNN.
inline constexpr std::size_t kMostEscapedBytes = 4;

/// Writes `bytes` to `out` as a terminal can show them without obeying any of them: the
/// control bytes (below 0x20, and DEL) and both bytes of the UTF-8 forms of the C1 controls
/// (C2 80 to C2 9F) as \xNN, a backslash as \\, every other byte as it is. Writes no more than
/// `room` bytes, and only whole escapes; returns how many it wrote. Allocates nothing.
std::size_t escapeText(std::string_view bytes, char* out, std::size_t room);

/// `bytes` escaped as escapeText writes them.
std::string escapeText(std::string_view bytes);

/// Appends `byte` to `into` as the two upper-case hex digits the escapes write.
void appendHexDigits(unsigned char byte, std::string& into);

}  // namespace ostrel
