// handleCountdownLine on any line and any clock reading. Input: the clock bytes (see
// clockFromBytes), then the line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/date_field.h"
#include "calendar/day_number.h"
#include "entries/countdown_entry.h"
#include "fuzz_support.h"
#include "line_fields.h"
#include "reference_fill.h"

namespace ostrel::fuzz {
namespace {

std::int32_t wrappedDifference(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Whether the handler must accept the line, worked out from the line format and the
// direction rule; `days` is set when the date field could be read.
bool mustAccept(const std::optional<CountdownFields>& fields, const ClockReading& clock,
                std::int32_t& days) {
  if (!fields)
    return false;
  std::optional<DateFields> date = dateValue(ShortText(fields->dateText).view());
  if (!date)
    return false;
  days = wrappedDifference(dayNumber(clock.year, clock.month, clock.day),
                           dayNumber(date->year, date->month, date->day));
  const std::string_view pattern = fields->pattern;
  if (days > 0)
    return !holdsMacro(pattern, "%DREMAIN") && !holdsMacro(pattern, "%MREMAIN") &&
           !holdsMacro(pattern, "%HREMAIN");
  if (days < 0)
    return !holdsMacro(pattern, "%DPAST") && !holdsMacro(pattern, "%MPAST") &&
           !holdsMacro(pattern, "%HPAST");
  return true;
}

// With bit 1 of the ninth byte set, the bytes after the clock choose the pieces of a line of
// the common shape instead of being the line: a count of template pieces, the pieces (names
// of the set in both cases, text, and a few that keep a line off the one walk), day, month,
// two bytes of year and a file name. Most such lines take handleCommonCountdownLine's walk,
// which arbitrary bytes seldom reach.
std::string commonLineFrom(std::string_view choices) {
  static constexpr std::string_view kPieces[] = {
      "%DPAST",   "%DREMAIN", "%DTOKEN", "%HPAST",   "%HREMAIN", "%HTOKEN", "%MPAST", "%MREMAIN",
      "%MTOKEN",  "%QUOTE",   "%dpast",  "%hremain", "%mtoken",  "%quote",  " ",      "in ",
      "x",        ", ",       "7",       "%",        "%%",       "-",       "\"",     "%DPAS",
      "%DTOKENS", "\xE1",     "%Q",      "%X",       ";",        "  ",      "ab",     "%hpast"};
  Choices choice(choices);
  std::string line(1, '"');
  line += choice.pattern(kPieces);
  line += "\",";
  const unsigned day = 1 + choice.next() % 31;
  const unsigned month = 1 + choice.next() % 12;
  const unsigned year = choice.next();
  line += std::to_string(day) + "/" + std::to_string(month) + "/" +
          std::to_string((year | choice.next() << 8) % 3000) + ",";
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
  const std::optional<CountdownFields> fields = cutCountdownFields(bytes);
  const bool nameKnown = fields && holdsFile(output.files, fields->fileName);
  const CollectionsShape before = shapeOf(output);
  std::int32_t days = 0;
  const bool expected = mustAccept(fields, clock, days);

  // The one walk, where it is taken, gives what the full way gives, with no refusal or warning.
  checkWalkAgainstFullWay(line, clock, handleCommonCountdownLine, handleCountdownLineInFull);
  const bool accepted = handleCountdownLine(line, clock, output).accepted;
  FUZZ_CHECK(accepted == expected);
  checkCollections(output);
  if (!accepted) {
    FUZZ_CHECK(shapeOf(output) == before);
    return 0;
  }
  std::optional<std::string_view> text =
      checkOneRegistration(output, before, fields->fileName, nameKnown);
  if (fields->fileName.empty())
    return 0;
  // An empty text registers the name and stores no line.
  const ShortText expectedText = countdownText(fields->pattern, days, clock.hour);
  FUZZ_CHECK(text.has_value() == !expectedText.empty());
  if (text)
    FUZZ_CHECK(*text == expectedText.view());
  return 0;
}
