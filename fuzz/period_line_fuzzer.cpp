// handlePeriodLine on any line and any clock reading. Input: the clock bytes (see
// clockFromBytes), then the line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/date_field.h"
#include "calendar/day_number.h"
#include "calendar/period_bounds.h"
#include "calendar/period_reach.h"
#include "entries/period_entry.h"
#include "fuzz_support.h"
#include "line_fields.h"
#include "reference_fill.h"
#include "text/integer_field.h"

namespace ostrel::fuzz {
namespace {

std::uint32_t asUnsigned(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}

// The parsed values of a line that the handler must accept.
struct PeriodValues {
  PeriodPlace place;
  bool holdsToday;
  bool toldNeverHolding;  // by the rule that warns about it, from the fields as written
};

std::optional<PeriodValues> readValues(const PeriodFields& fields, const ClockReading& clock) {
  std::optional<std::int32_t> width = integerValue(ShortText(fields.widthText).view());
  std::optional<DateFields> start = dateValue(ShortText(fields.startText).view());
  std::optional<DateFields> end = dateValue(ShortText(fields.endText).view());
  if (!width || !start || !end)
    return std::nullopt;
  const bool toldNeverHolding = periodNeverHolds(*start, *end);
  resolvePeriodBounds(*start, *end, clock.year, clock.month, clock.day);
  const std::uint32_t first = asUnsigned(dayNumber(start->year, start->month, start->day));
  const std::uint32_t last = asUnsigned(dayNumber(end->year, end->month, end->day));
  const std::uint32_t today = asUnsigned(dayNumber(clock.year, clock.month, clock.day));
  const auto totalDays = static_cast<std::int32_t>(last - first + 1);
  const auto daysCounted = static_cast<std::int32_t>(today - first + 1);
  PeriodPlace place{};
  place.totalDays = totalDays;
  place.daysPassed = static_cast<std::int32_t>(today - first);
  place.hour = clock.hour;
  place.width = *width;
  place.baseGlyph = fields.baseGlyph;
  place.markGlyph = fields.markGlyph;
  return PeriodValues{place, totalDays > 0 && daysCounted > 0 && totalDays >= daysCounted,
                      toldNeverHolding};
}

// A date of the calendar from 1970 to 9999, the days a period told never to hold is about.
bool isDayAsked(const ClockReading& clock) {
  return clock.year >= 1970 && clock.year <= 9999 && clock.month >= 1 && clock.month <= 12 &&
         clock.day >= 1 && clock.day <= monthLength(clock.year, clock.month);
}

// A template that is nothing but the percent shows its text alone.
void checkLonePercent(std::string_view pattern, std::string_view text) {
  if (pattern.size() != 9 || !holdsMacro(pattern, "%PERCENTS"))
    return;
  FUZZ_CHECK(isPercentText(text));
  FUZZ_CHECK(text.size() <= 5 || text == "100.00");
}

// With bit 1 of the ninth byte set, the bytes after the clock choose the pieces of a line of
// the common shape instead of being the line: a count of template pieces, the pieces (names
// of the set in both cases, text, and a few that keep a line off the one walk), the glyphs, the
// width, both days and a file name. Most such lines take handleCommonPeriodLine's walk, which
// arbitrary bytes seldom reach.
std::string commonLineFrom(std::string_view choices) {
  static constexpr std::string_view kPieces[] = {
      "%PERCENTS", "%PROGRESS1", "%PROGRESS2", "%HPAST",     "%HPTOKEN", "%HREMAIN", "%HRTOKEN",
      "%DPAST",    "%DPTOKEN",   "%DREMAIN",   "%DRTOKEN",   "%MPAST",   "%MPTOKEN", "%MREMAIN",
      "%MRTOKEN",  "%QUOTE",     "%percents",  "%progress1", " ",        "[",        "] ",
      "%",         "1",          "x",          "%PROGRESS",  "%PERCENT", "\xE1",     "%Q",
      "%%",        ";",          "-",          "\""};
  static constexpr std::string_view kGlyphs[] = {"-#", "..",       "_#",  "ab",
                                                 "%.", "\xD0\x90", "-#x", "\""};
  static constexpr std::string_view kDays[] = {
      "1/1/0", "31/12/0", "1/9/-1", "31/5/0", "25/-1/0", "24/0/0",   "-6/0/0",     "0/0/0",
      "1/6/0", "31/8/0",  "1/3/0",  "31/3/0", "1/13/0",  "1/1/2019", "31/12/2030", " 1/1/0"};
  Choices choice(choices);
  std::string line(1, '"');
  line += choice.pattern(kPieces);
  line += "\" \"";
  line += choice.pick(kGlyphs);
  line += "\",";
  line += std::to_string(choice.next() % 40);
  line += ",";
  line += choice.pick(kDays);
  line += ",";
  line += choice.pick(kDays);
  line += ",";
  line += choice.pick(kCommonLineNames);
  return line;
}

}  // namespace
}  // namespace ostrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel;
  using namespace ostrel::fuzz;
  const std::optional<LineInput> input = lineInputFromBytes(data, size);
  if (!input)
    return 0;
  const ClockReading clock = input->clock;
  const std::string built = input->common ? commonLineFrom(input->bytes) : std::string();
  const std::string_view bytes = input->common ? std::string_view(built) : input->bytes;
  const ShortText line(bytes);

  MemoryBudget budget;
  OutputCollections output(budget);
  addEarlierEntries(output);
  const std::optional<PeriodFields> fields = cutPeriodFields(bytes);
  const std::optional<PeriodValues> values =
      fields ? readValues(*fields, clock) : std::optional<PeriodValues>();
  const bool nameKnown = fields && holdsFile(output.files, fields->fileName);
  const CollectionsShape before = shapeOf(output);

  // The one walk, where it is taken, gives what the full way gives, with no refusal or warning.
  checkWalkAgainstFullWay(line, clock, handleCommonPeriodLine, handlePeriodLineInFull);
  const bool accepted = handlePeriodLine(line, clock, output).accepted;
  FUZZ_CHECK(accepted == values.has_value());
  // A period told never to hold holds on no day asked about, today among them.
  if (values && values->toldNeverHolding && isDayAsked(clock))
    FUZZ_CHECK(!values->holdsToday);
  checkCollections(output);
  if (!accepted || !values->holdsToday) {
    // Refused, or a period that does not hold today: not even the name is registered.
    FUZZ_CHECK(shapeOf(output) == before);
    return 0;
  }
  std::optional<std::string_view> text =
      checkOneRegistration(output, before, fields->fileName, nameKnown);
  if (fields->fileName.empty())
    return 0;
  // An empty text (an empty template, or bars of no positions) stores no line.
  const ShortText expectedText = periodText(fields->pattern, values->place);
  FUZZ_CHECK(text.has_value() == !expectedText.empty());
  if (!text)
    return 0;
  FUZZ_CHECK(*text == expectedText.view());
  checkLonePercent(fields->pattern, *text);
  return 0;
}
