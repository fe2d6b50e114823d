/*
 * Reads a signed 32-bit integer field in two stages. A short plain decimal is settled by
 * takePlainIntegerField; whatever that declines goes through the full parser, which strips blanks,
 * a sign and a base prefix in that order and then gathers digits against a limit. Both stages must
 * give the same number for a text the first accepts, since callers cannot tell which one answered.
 */
#include "text/integer_field.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace ostrel {
namespace {

int digitValue(char byte) {
  if (byte >= '0' && byte <= '9')
    return byte - '0';
  if (byte >= 'A' && byte <= 'F')
    return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f')
    return byte - 'a' + 10;
  // 99 exceeds every base, so the single test against the base refuses foreign bytes and oversized
  // digits alike.
  return 99;
}

// Strips a base prefix from the front of `digits` and returns the base it names.
std::uint32_t takeBasePrefix(std::string_view& digits) {
  // Must come before the switch, where a leading 0 means decimal and the x would then fail as a
  // digit.
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    return 16;
  }
  if (digits.empty())
    return 10;
  switch (digits.front()) {
    case '$':
    case 'x':
    case 'X':
      digits.remove_prefix(1);
      return 16;
    case '%':
      digits.remove_prefix(1);
      return 2;
    case '&':
      digits.remove_prefix(1);
      return 8;
    default:
      return 10;
  }
}

}  // namespace

IntegerField parseIntegerField(std::string_view text) {
  if (std::optional<std::int32_t> plain = parsePlainIntegerField(text))
    return {*plain, NumberProblem::none};
  // Fields are a few bytes long: a plain search beats a call of memchr.
  const char* end = std::find(text.data(), text.data() + text.size(), '\0');
  std::string_view rest(text.data(), static_cast<std::size_t>(end - text.data()));
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
    rest.remove_prefix(1);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  std::uint32_t base = takeBasePrefix(rest);
  if (rest.empty())
    return {0, NumberProblem::noDigits};
  std::uint64_t limit = 4294967295u;
  if (base == 10)
    limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (char byte : rest) {
    std::uint32_t digit = static_cast<std::uint32_t>(digitValue(byte));
    if (digit >= base)
      return {0, NumberProblem::notADigit};
    value = value * base + digit;
    // Testing after each digit keeps value below 2^32, so the next value * 16 + 15 cannot overflow
    // 64 bits.
    if (value > limit)
      return {0, NumberProblem::outOfRange};
  }
  std::uint32_t pattern = static_cast<std::uint32_t>(value);
  // Unsigned negation wraps: 2147483648 stays the same pattern, which reads as -2147483648.
  if (negative)
    pattern = 0u - pattern;
  return {static_cast<std::int32_t>(pattern), NumberProblem::none};
}

std::optional<std::int32_t> parsePlainIntegerField(std::string_view text) {
  std::size_t at = 0;
  const std::optional<std::int32_t> value = takePlainIntegerField(text, at);
  // For "12x" the reader stops at 2, short of the size 3, so the field is not plain.
  if (at != text.size())
    return std::nullopt;
  return value;
}

}  // namespace ostrel
