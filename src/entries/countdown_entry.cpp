#include "entries/countdown_entry.h"

#include <optional>

#include "calendar/date_field.h"
#include "calendar/day_number.h"
#include "entries/line_cutter.h"
#include "entries/macro_names.h"
#include "templates/macro_expansion.h"
#include "templates/plural_words.h"
#include "text/integer_text.h"
#include "text/wrapping_integer.h"

namespace ostrel {
namespace {

struct CountdownEntry {
  ShortText pattern;
  DateFields date;
  ShortText fileName;
};

// "template" ignored text,D/M/Y,file name. False when the line does not have that shape.
bool cutCountdownLine(const ShortText& line, CountdownEntry& entry) {
  LineCutter cutter(line);
  std::optional<std::string_view> pattern = cutter.takeUntil('"');
  if (!pattern || !cutter.skipPast(','))
    return false;
  std::optional<std::string_view> dateText = cutter.takeUntil(',');
  if (!dateText)
    return false;
  std::optional<DateFields> date = parseDateField(*dateText);
  if (!date)
    return false;
  entry.pattern = ShortText(*pattern);
  entry.date = *date;
  entry.fileName = ShortText(withoutSpaces(cutter.rest()));
  return true;
}

bool holdsAny(const HeldMacros& held, const ShortText& a, const ShortText& b, const ShortText& c) {
  return held.contains(a) || held.contains(b) || held.contains(c);
}

// A date in the past has nothing remaining and one in the future nothing past.
bool directionFits(const HeldMacros& held, std::int32_t days) {
  if (days == 0)
    return true;
  if (days > 0)
    return !holdsAny(held, macros::daysRemaining, macros::monthsRemaining, macros::hoursRemaining);
  return !holdsAny(held, macros::daysPast, macros::monthsPast, macros::hoursPast);
}

// The fills of the count, its negation and the unit word of one unit, in that order. A name
// that the template did not hold cannot come in later: no value holds a "%". So the fills of the
// names it lacks, and their values, are left out; they would change nothing.
void addUnitFills(MacroFills& fills, const HeldMacros& held, std::int32_t count,
                  const ShortText& pastName, const ShortText& remainingName,
                  const ShortText& wordName, const PluralForms& words) {
  if (held.contains(pastName))
    fills.add(pastName, formatInteger(count));
  bool remainingHeld = held.contains(remainingName);
  bool wordHeld = held.contains(wordName);
  if (!remainingHeld && !wordHeld)
    return;
  ShortText remaining = formatInteger(wrappingNegate(count));
  if (remainingHeld)
    fills.add(remainingName, remaining);
  if (wordHeld)
    fills.add(wordName, choosePluralForm(remaining, words));
}

}  // namespace

bool parseCountdownLine(const ShortText& line, const ClockReading& clock,
                        OutputCollections& output) {
  CountdownEntry entry;
  if (!cutCountdownLine(line, entry))
    return false;
  std::int32_t days =
      wrappingSubtract(dayNumber(clock.year, clock.month, clock.day),
                       dayNumber(entry.date.year, entry.date.month, entry.date.day));
  std::int32_t hours = wrappingAdd(wrappingMultiply(days, 24), clock.hour);
  std::int32_t months = days / 31;
  const HeldMacros held(entry.pattern);
  if (!directionFits(held, days))
    return false;
  MacroFills fills;
  addUnitFills(fills, held, days, macros::daysPast, macros::daysRemaining, macros::dayWord,
               dayWords);
  addUnitFills(fills, held, hours, macros::hoursPast, macros::hoursRemaining, macros::hourWord,
               hourWords);
  addUnitFills(fills, held, months, macros::monthsPast, macros::monthsRemaining, macros::monthWord,
               monthWords);
  fills.add(macros::quote, macros::doubleQuote);
  ShortText& pattern = entry.pattern;
  expandMacros(pattern, fills);
  addOutputLine(pattern, entry.fileName, output);
  return true;
}

}  // namespace ostrel
