#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

/// Why an integer field was not read.
enum class NumberProblem : std::uint8_t {
  none,
  noDigits,    // nothing but blanks, a sign or a base prefix
  notADigit,   // a byte that is no digit of the base
  outOfRange,  // more than 32 bits, or beyond the signed range in decimal
};

/// An integer field as read: its value, or why there is none.
struct IntegerField {
  std::int32_t value = 0;
  NumberProblem problem = NumberProblem::none;
};

/// Reads a signed 32-bit integer: blanks (space, tab), one sign, an optional base prefix
/// ($ x X 0x 0X for 16, % for 2, & for 8) and digits, nothing after them. A zero byte ends the
/// text. Decimal keeps to the signed range; the other bases take any 32-bit pattern.
IntegerField parseIntegerField(std::string_view text);

/// Reads an integer field written the plain way, one to nine digits with at most a "-" before
/// them and nothing else, which parseIntegerField reads as the same number; nullopt for any
/// other spelling, which it decides.
std::optional<std::int32_t> parsePlainIntegerField(std::string_view text);
/// Reads a plain integer field from `at` on, up to the first byte that is no digit, and moves
/// `at` there; nullopt when what stands at `at` begins no plain field. Inline: the fields of
/// most lines are read by it.
inline std::optional<std::int32_t> takePlainIntegerField(std::string_view text, std::size_t& at) {
  const bool negative = at < text.size() && text[at] == '-';
  const std::size_t start = negative ? at + 1 : at;
  std::int32_t value = 0;
  std::size_t end = start;
  for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end) {
    if (end - start == 9)
      return std::nullopt;
    value = value * 10 + (text[end] - '0');
  }
  if (end == start)
    return std::nullopt;
  at = end;
  return negative ? -value : value;
}

}  // namespace ostrel
