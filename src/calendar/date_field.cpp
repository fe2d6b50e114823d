#include "calendar/date_field.h"

#include "text/integer_field.h"

namespace ostrel {
namespace {

// Reads the part in front of the first "/" and removes it together with the "/".
std::optional<std::int32_t> takePartBeforeSlash(ShortText& rest) {
  int slash = findByte('/', rest);
  if (slash == 0)
    return std::nullopt;
  std::optional<std::int32_t> value = parseIntegerField(copySlice(rest, 1, slash - 1));
  deleteSlice(rest, 1, slash);
  return value;
}

}  // namespace

std::optional<DateFields> parseDateField(const ShortText& text) {
  // Only the field's ends are trimmed: a blank in front of a part is the integer field's
  // business, and anything between a number and its "/" makes the part fail.
  ShortText rest = trimSpaces(text);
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
