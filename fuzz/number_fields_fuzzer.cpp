// parseIntegerField and parseDateField on any text, against readers written here from the
// field grammar; accepted integers also go back through formatInteger.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/date_field.h"
#include "fuzz_check.h"
#include "fuzz_support.h"
#include "text/integer_field.h"
#include "text/integer_text.h"

namespace ostrel::fuzz {
namespace {

int digitValue(char byte) {
  if (byte >= '0' && byte <= '9')
    return byte - '0';
  if (byte >= 'A' && byte <= 'F')
    return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f')
    return byte - 'a' + 10;
  // Above every base, so the one comparison with the base also refuses bytes that are no digit at
  // all.
  return 99;
}

// Removes the base prefix at the front of `text` and returns the base it gives.
unsigned takeBase(std::string_view& text) {
  // Tested before the single-byte prefixes, since a "0" without an x after it is a decimal digit
  // and must stay in the text.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    return 16;
  }
  if (text.empty())
    return 10;
  switch (text[0]) {
    case '$':
    case 'x':
    case 'X':
      text.remove_prefix(1);
      return 16;
    case '%':
      text.remove_prefix(1);
      return 2;
    case '&':
      text.remove_prefix(1);
      return 8;
    default:
      return 10;
  }
}

// Blanks, one sign, a base prefix, then only digits of the base; the value within its limit.
std::optional<std::int32_t> referenceInteger(std::string_view text) {
  // The text ends at its first zero byte; without one, find gives npos and substr keeps
  // everything.
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t'))
    text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const unsigned base = takeBase(text);
  // A prefixed number may use all 32 bits, a decimal one only the signed range, which reaches one
  // further below zero. The sign has to be read before this, and it stands before the prefix:
  // "-$10" is -16.
  const std::uint64_t limit = base != 10 ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
  // A sign or prefix with no digit after it is no number.
  if (text.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (char byte : text) {
    const int digit = digitValue(byte);
    if (digit >= static_cast<int>(base))
      return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > limit)
      return std::nullopt;
  }
  // Only the low 32 bits are kept: "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
  const auto bits = static_cast<std::uint32_t>(negative ? 0 - value : value);
  return static_cast<std::int32_t>(bits);
}

std::optional<DateFields> referenceDate(std::string_view text) {
  // Needed for spaces after the year, which referenceInteger would refuse as digits; it skips only
  // leading blanks. A space before a slash is still refused.
  text = trimSpaceBytes(text);
  const std::size_t firstSlash = text.find('/');
  if (firstSlash == std::string_view::npos)
    return std::nullopt;
  const std::size_t secondSlash = text.find('/', firstSlash + 1);
  if (secondSlash == std::string_view::npos)
    return std::nullopt;
  std::optional<std::int32_t> day = referenceInteger(text.substr(0, firstSlash));
  std::optional<std::int32_t> month =
      referenceInteger(text.substr(firstSlash + 1, secondSlash - firstSlash - 1));
  // Runs to the end of the text, so a third slash falls into the year and makes it fail.
  std::optional<std::int32_t> year = referenceInteger(text.substr(secondSlash + 1));
  if (!day || !month || !year)
    return std::nullopt;
  // No calendar range is applied: "0/-1/0" is accepted as day 0, month -1, year 0.
  return DateFields{*day, *month, *year};
}

void checkInteger(const ShortText& text) {
  const std::optional<std::int32_t> value = integerValue(text.view());
  const std::optional<std::int32_t> expected = referenceInteger(text.view());
  // Compares the optionals themselves, so a disagreement about refusing the text fails here as
  // well as a different value.
  FUZZ_CHECK(value == expected);
  if (!value)
    return;
  const ShortText written = formatInteger(*value);
  FUZZ_CHECK(written.view() == std::to_string(*value));
  FUZZ_CHECK(integerValue(written.view()) == value);
}

void checkDate(const ShortText& text) {
  const std::optional<DateFields> date = dateValue(text.view());
  const std::optional<DateFields> expected = referenceDate(text.view());
  // Has to come before the fields are compared: once it holds, a date present means that expected
  // can be dereferenced too.
  FUZZ_CHECK(date.has_value() == expected.has_value());
  if (!date)
    return;
  FUZZ_CHECK(date->day == expected->day && date->month == expected->month &&
             date->year == expected->year);
}

}  // namespace
}  // namespace ostrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ostrel::ShortText::kCapacity)
    return 0;
  const ostrel::ShortText text(std::string_view(reinterpret_cast<const char*>(data), size));
  ostrel::fuzz::checkInteger(text);
  ostrel::fuzz::checkDate(text);
  return 0;
}
