#include "calendar/date_field.h"

#include <algorithm>
#include <optional>

#include "text/short_text.h"

namespace ostrel {
namespace {

// The part in front of the first "/", removed together with the "/"; nullopt when there is
// no "/". The parts are a few bytes long: a plain search beats a call of memchr.
std::optional<std::string_view> takePartBeforeSlash(std::string_view& rest) {
  std::size_t slash =
      static_cast<std::size_t>(std::find(rest.begin(), rest.end(), '/') - rest.begin());
  if (slash == rest.size())
    return std::nullopt;
  std::string_view part = rest.substr(0, slash);
  rest.remove_prefix(slash + 1);
  return part;
}

}  // namespace

DateField parseDateField(std::string_view text) {
  // Only the field's ends are trimmed: a blank in front of a part is the integer field's
  // business, and anything between a number and its "/" makes the part fail.
  std::string_view rest = trimSpaces(text);
  // By far the most common field, read in one pass; anything else takes the long way.
  if (std::optional<DateFields> plain = parsePlainDateField(rest))
    return {*plain, DateProblem::none, 0, NumberProblem::none, {}};
  if (rest.empty())
    return {{}, DateProblem::blank, 0, NumberProblem::none, {}};
  std::optional<std::string_view> parts[3];
  parts[0] = takePartBeforeSlash(rest);
  parts[1] = parts[0] ? takePartBeforeSlash(rest) : std::nullopt;
  if (!parts[1])
    return {{}, DateProblem::oneSlash, 0, NumberProblem::none, {}};
  parts[2] = rest;
  std::int32_t values[3];
  for (int part = 0; part < 3; ++part) {
    IntegerField value = parseIntegerField(*parts[part]);
    if (value.problem != NumberProblem::none)
      return {{}, DateProblem::badPart, part + 1, value.problem, *parts[part]};
    values[part] = value.value;
  }
  return {{values[0], values[1], values[2]}, DateProblem::none, 0, NumberProblem::none, {}};
}

std::optional<DateFields> parsePlainDateField(std::string_view text) {
  std::size_t at = 0;
  std::int32_t parts[3];
  for (int part = 0; part < 3; ++part) {
    if (part > 0 && (at == text.size() || text[at++] != '/'))
      return std::nullopt;
    const std::optional<std::int32_t> value = takePlainIntegerField(text, at);
    if (!value)
      return std::nullopt;
    parts[part] = *value;
  }
  if (at != text.size())
    return std::nullopt;
  return DateFields{parts[0], parts[1], parts[2]};
}

}  // namespace ostrel
