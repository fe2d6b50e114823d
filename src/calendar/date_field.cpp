#include "calendar/date_field.h"

#include <algorithm>
#include <string_view>

#include "text/integer_field.h"

namespace ostrel {
namespace {

// Reads the part in front of the first "/" and removes it together with the "/". The parts are
// a few bytes long: a plain search beats a call of memchr.
std::optional<std::int32_t> takePartBeforeSlash(std::string_view& rest) {
  std::size_t slash =
      static_cast<std::size_t>(std::find(rest.begin(), rest.end(), '/') - rest.begin());
  if (slash == rest.size())
    return std::nullopt;
  std::optional<std::int32_t> value = parseIntegerField(rest.substr(0, slash));
  rest.remove_prefix(slash + 1);
  return value;
}

}  // namespace

std::optional<DateFields> parseDateField(const ShortText& text) {
  return parseDateField(text.view());
}

std::optional<DateFields> parseDateField(std::string_view text) {
  // Only the field's ends are trimmed: a blank in front of a part is the integer field's
  // business, and anything between a number and its "/" makes the part fail.
  std::string_view rest = text;
  std::size_t first = rest.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return std::nullopt;
  rest = rest.substr(first, rest.find_last_not_of(' ') - first + 1);
  std::optional<std::int32_t> day = takePartBeforeSlash(rest);
  if (!day)
    return std::nullopt;
  std::optional<std::int32_t> month = takePartBeforeSlash(rest);
  if (!month)
    return std::nullopt;
  std::optional<std::int32_t> year = parseIntegerField(rest);
  if (!year)
    return std::nullopt;
  return DateFields{*day, *month, *year};
}

}  // namespace ostrel
