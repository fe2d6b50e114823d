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

// One unit of the counts: its three macro names, in the order they are filled, and its words.
struct CountdownUnit {
  const ShortText& pastName;
  const ShortText& remainingName;
  const ShortText& wordName;
  const PluralForms& words;
};

const CountdownUnit kUnits[] = {
    {macros::daysPast, macros::daysRemaining, macros::dayWord, dayWords},
    {macros::hoursPast, macros::hoursRemaining, macros::hourWord, hourWords},
    {macros::monthsPast, macros::monthsRemaining, macros::monthWord, monthWords},
};

// Which of a unit's names the template holds.
struct HeldNames {
  bool past;
  bool remaining;
  bool word;
};

// A date in the past has nothing remaining and one in the future nothing past.
bool directionFits(const HeldNames (&held)[3], std::int32_t days) {
  for (const HeldNames& unit : held) {
    if ((days > 0 && unit.remaining) || (days < 0 && unit.past))
      return false;
  }
  return true;
}

// The fills of the count, its negation and the unit word of one unit, in that order. A name
// that the template did not hold cannot come in later: no value holds a "%". So the fills of the
// names it lacks, and their values, are left out; they would change nothing.
void addUnitFills(MacroFills& fills, const HeldNames& held, std::int32_t count,
                  const CountdownUnit& unit) {
  if (held.past)
    fills.add(unit.pastName, formatInteger(count));
  if (!held.remaining && !held.word)
    return;
  ShortText remaining = formatInteger(wrappingNegate(count));
  if (held.remaining)
    fills.add(unit.remainingName, remaining);
  if (held.word)
    fills.add(unit.wordName, choosePluralForm(remaining, unit.words));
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
  const std::int32_t counts[] = {days, hours, months};
  const HeldMacros macrosHeld(entry.pattern);
  HeldNames held[3];
  for (int unit = 0; unit < 3; ++unit) {
    held[unit] = {macrosHeld.contains(kUnits[unit].pastName),
                  macrosHeld.contains(kUnits[unit].remainingName),
                  macrosHeld.contains(kUnits[unit].wordName)};
  }
  if (!directionFits(held, days))
    return false;
  MacroFills fills;
  for (int unit = 0; unit < 3; ++unit)
    addUnitFills(fills, held[unit], counts[unit], kUnits[unit]);
  fills.add(macros::quote, macros::doubleQuote);
  ShortText& pattern = entry.pattern;
  expandMacros(pattern, fills);
  addOutputLine(pattern, entry.fileName, output);
  return true;
}

}  // namespace ostrel
