#include "entries/period_entry.h"

#include <optional>
#include <string_view>

#include "calendar/date_field.h"
#include "calendar/day_number.h"
#include "calendar/period_bounds.h"
#include "entries/line_cutter.h"
#include "entries/macro_names.h"
#include "templates/macro_expansion.h"
#include "templates/period_percent.h"
#include "templates/plural_words.h"
#include "templates/progress_bar.h"
#include "text/fixed2_text.h"
#include "text/integer_field.h"
#include "text/integer_text.h"
#include "text/wrapping_integer.h"

namespace ostrel {
namespace {

struct PeriodEntry {
  ShortText pattern;
  unsigned char baseGlyph;
  unsigned char markGlyph;
  std::int32_t width;
  DateFields start;
  DateFields end;
  ShortText fileName;
};

// The next comma-terminated field read as a date; nullopt when either is missing.
std::optional<DateFields> takeDateField(LineCutter& cutter) {
  std::optional<std::string_view> field = cutter.takeUntil(',');
  if (!field)
    return std::nullopt;
  return parseDateField(*field);
}

// "template" ignored "bm" ignored,width,D/M/Y,D/M/Y,file name. False when the line does not
// have that shape.
bool cutPeriodLine(const ShortText& line, PeriodEntry& entry) {
  LineCutter cutter(line);
  std::optional<std::string_view> pattern = cutter.takeUntil('"');
  if (!pattern || !cutter.skipPast('"'))
    return false;
  entry.pattern = ShortText(*pattern);
  // The two glyphs may be any bytes; the byte after them (the closing quote) is not looked at.
  std::string_view glyphs = cutter.rest();
  entry.baseGlyph = glyphs.size() >= 1 ? static_cast<unsigned char>(glyphs[0]) : 0;
  entry.markGlyph = glyphs.size() >= 2 ? static_cast<unsigned char>(glyphs[1]) : 0;
  cutter.drop(3);
  if (!cutter.skipPast(','))
    return false;
  std::optional<std::string_view> widthText = cutter.takeUntil(',');
  if (!widthText)
    return false;
  std::optional<std::int32_t> width = parseIntegerField(withoutSpaces(*widthText));
  if (!width)
    return false;
  entry.width = *width;
  std::optional<DateFields> start = takeDateField(cutter);
  if (!start)
    return false;
  std::optional<DateFields> end = takeDateField(cutter);
  if (!end)
    return false;
  entry.start = *start;
  entry.end = *end;
  entry.fileName = ShortText(withoutSpaces(cutter.rest()));
  return true;
}

// Where today lies in the period, in whole days.
struct PeriodPlace {
  std::int32_t totalDays;
  std::int32_t daysPassed;
  std::int32_t daysRemaining;
};

PeriodPlace placeToday(const PeriodEntry& entry, const ClockReading& clock) {
  DayNumber start = dayNumber(entry.start.year, entry.start.month, entry.start.day);
  DayNumber end = dayNumber(entry.end.year, entry.end.month, entry.end.day);
  DayNumber today = dayNumber(clock.year, clock.month, clock.day);
  std::int32_t totalDays = wrappingAdd(wrappingSubtract(end, start), 1);
  std::int32_t daysPassed = wrappingSubtract(today, start);
  return {totalDays, daysPassed, wrappingSubtract(totalDays, wrappingAdd(daysPassed, 1))};
}

bool holdsToday(const PeriodPlace& place) {
  std::int32_t daysCounted = wrappingAdd(place.daysPassed, 1);
  return place.totalDays > 0 && daysCounted > 0 && place.totalDays >= daysCounted;
}

// The fills of a count macro and then its word macro, but only when the template held the
// count.
void addCountFills(MacroFills& fills, const HeldMacros& held, std::int32_t count,
                   const ShortText& countName, const ShortText& wordName,
                   const PluralForms& words) {
  if (!held.contains(countName))
    return;
  ShortText countText = formatInteger(count);
  fills.add(countName, countText);
  fills.add(wordName, choosePluralForm(countText, words));
}

void expandBars(ShortText& pattern, const HeldMacros& held, const PeriodEntry& entry,
                std::int32_t fillCount) {
  if (held.contains(macros::filledBar)) {
    expandMacro(pattern, macros::filledBar,
                buildProgressBar(entry.baseGlyph, entry.markGlyph, entry.width, fillCount, true));
  }
  if (held.contains(macros::markedBar)) {
    expandMacro(pattern, macros::markedBar,
                buildProgressBar(entry.baseGlyph, entry.markGlyph, entry.width, fillCount, false));
  }
}

void fillPeriodTemplate(PeriodEntry& entry, const PeriodPlace& place, std::int32_t hour) {
  ShortText& pattern = entry.pattern;
  double percent = periodPercent(place.daysPassed, place.totalDays);
  expandMacro(pattern, macros::percent, formatFixed2(percent));
  // Which macros the template holds is decided once, on the template after the percent.
  const HeldMacros held(pattern);
  expandBars(pattern, held, entry, barFillCount(entry.width, percent));
  std::int32_t hoursPassed = wrappingAdd(wrappingMultiply(place.daysPassed, 24), hour);
  std::int32_t hoursRemaining =
      place.daysRemaining == 0 ? 0
                               : wrappingSubtract(wrappingMultiply(place.daysRemaining, 24), hour);
  MacroFills fills;
  addCountFills(fills, held, hoursPassed, macros::hoursPast, macros::hoursPastWord, hourWords);
  addCountFills(fills, held, hoursRemaining, macros::hoursRemaining, macros::hoursRemainingWord,
                hourWords);
  addCountFills(fills, held, place.daysPassed, macros::daysPast, macros::daysPastWord, dayWords);
  addCountFills(fills, held, place.daysRemaining, macros::daysRemaining, macros::daysRemainingWord,
                dayWords);
  addCountFills(fills, held, place.daysPassed / 31, macros::monthsPast, macros::monthsPastWord,
                monthWords);
  addCountFills(fills, held, place.daysRemaining / 31, macros::monthsRemaining,
                macros::monthsRemainingWord, monthWords);
  fills.add(macros::quote, macros::doubleQuote);
  expandMacros(pattern, fills);
}

}  // namespace

bool parsePeriodLine(const ShortText& line, const ClockReading& clock, OutputCollections& output) {
  PeriodEntry entry;
  if (!cutPeriodLine(line, entry))
    return false;
  resolvePeriodBounds(entry.start, entry.end, clock.year, clock.month, clock.day);
  PeriodPlace place = placeToday(entry, clock);
  // A period that does not hold today is accepted but names no file.
  if (!holdsToday(place))
    return true;
  fillPeriodTemplate(entry, place, clock.hour);
  addOutputLine(entry.pattern, entry.fileName, output);
  return true;
}

}  // namespace ostrel
