/*
 * Cuts a control line into its fields by looking for one separator after another, each cut
 * shortening what is left, and gives nullopt as soon as a separator is missing. The fields are
 * views into the caller's bytes and last only as long as those do.
 */
#include "line_fields.h"

#include "fuzz_support.h"

namespace ostrel::fuzz {
namespace {

// The bytes in front of `separator`, removed from `rest` together with it.
std::optional<std::string_view> takeField(std::string_view& rest, char separator) {
  std::size_t found = rest.find(separator);
  if (found == std::string_view::npos)
    return std::nullopt;
  std::string_view field = rest.substr(0, found);
  rest.remove_prefix(found + 1);
  return field;
}

// Trimmed, with its first byte (the opening quote, or whatever stands there) gone.
std::string_view afterOpeningByte(std::string_view line) {
  std::string_view rest = trimSpaceBytes(line);
  if (!rest.empty())
    rest.remove_prefix(1);
  return rest;
}

}  // namespace

std::optional<CountdownFields> cutCountdownFields(std::string_view line) {
  std::string_view rest = afterOpeningByte(line);
  std::optional<std::string_view> pattern = takeField(rest, '"');
  // What stands between the closing quote and the comma is cut off and dropped: `"ab" x,1/2/3, f`
  // gives ab, 1/2/3 and f. Later commas stay in the file name.
  if (!pattern || !takeField(rest, ','))
    return std::nullopt;
  std::optional<std::string_view> dateText = takeField(rest, ',');
  if (!dateText)
    return std::nullopt;
  return CountdownFields{*pattern, *dateText, trimSpaceBytes(rest)};
}

std::optional<PeriodFields> cutPeriodFields(std::string_view line) {
  std::string_view rest = afterOpeningByte(line);
  PeriodFields fields{};
  std::optional<std::string_view> pattern = takeField(rest, '"');
  if (!pattern || !takeField(rest, '"'))
    return std::nullopt;
  fields.pattern = *pattern;
  fields.baseGlyph = rest.size() >= 1 ? static_cast<unsigned char>(rest[0]) : 0;
  fields.markGlyph = rest.size() >= 2 ? static_cast<unsigned char>(rest[1]) : 0;
  // The glyphs go by position, with the byte after them, so a quote or comma used as a glyph is
  // not taken for a separator.
  rest.remove_prefix(rest.size() < 3 ? rest.size() : 3);
  if (!takeField(rest, ','))
    return std::nullopt;
  std::optional<std::string_view> widthText = takeField(rest, ',');
  std::optional<std::string_view> startText = widthText ? takeField(rest, ',') : std::nullopt;
  std::optional<std::string_view> endText = startText ? takeField(rest, ',') : std::nullopt;
  // Each cut runs only if the one before succeeded, so endText alone answers for all three.
  if (!endText)
    return std::nullopt;
  fields.widthText = trimSpaceBytes(*widthText);
  fields.startText = *startText;
  fields.endText = *endText;
  fields.fileName = trimSpaceBytes(rest);
  return fields;
}

}  // namespace ostrel::fuzz
