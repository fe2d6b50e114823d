#include "entries/countdown_entry.h"

#include <optional>

#include "calendar/date_field.h"
#include "calendar/day_number.h"
#include "entries/line_cutter.h"
#include "entries/line_wording.h"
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

// The reason for a line with one comma after its template. When the text skipped up to that
// comma is a date, the comma in front of the date is what is missing.
std::string describeMissingDateEnd(std::string_view ignored, std::string_view rest) {
  if (parseDateField(ignored).problem == DateProblem::none) {
    return "there is no comma between the template and the date " + quoted(trimSpaces(ignored)) +
           ", so the date was skipped as text that follows the template; put a comma after the "
           "template's closing double quote";
  }
  return "the line ends after " + quoted(rest) +
         " without the comma that ends the date and begins the file name; " +
         std::string(kCountdownShape);
}

// "template" ignored text,D/M/Y,file name. Refused when the line does not have that shape.
LineVerdict cutCountdownLine(const ShortText& line, CountdownEntry& entry) {
  LineCutter cutter(line);
  std::optional<std::string_view> pattern = cutter.takeUntil('"');
  if (!pattern)
    return LineVerdict::refused(describeMissingTemplateEnd(cutter, kCountdownShape));
  std::optional<std::string_view> ignored = cutter.takeUntil(',');
  if (!ignored)
    return LineVerdict::refused("there is no comma after the template; " +
                                std::string(kCountdownShape));
  std::optional<std::string_view> dateText = cutter.takeUntil(',');
  if (!dateText)
    return LineVerdict::refused(describeMissingDateEnd(*ignored, cutter.rest()));
  DateField date = parseDateField(*dateText);
  if (date.problem != DateProblem::none)
    return LineVerdict::refused(describeDateProblem("date", *dateText, date));
  // The entry's texts start empty: appending copies the bytes alone, where assigning a new
  // text would copy all of its room.
  entry.pattern.append(*pattern);
  entry.date = date.date;
  entry.fileName.append(trimSpaces(cutter.rest()));
  LineVerdict verdict;
  warnAboutOpening(cutter, verdict.warnings);
  warnAboutUtf8Template(*pattern, "dates.ctl", verdict.warnings);
  warnAboutFileName(entry.fileName.view(), verdict.warnings);
  return verdict;
}

// A date that is not in the calendar, or a year written short, still counts, but most likely
// not as meant.
void warnAboutDate(const DateFields& date, std::vector<std::string>& warnings) {
  bool inCalendar = date.month >= 1 && date.month <= 12 && date.day >= 1 &&
                    date.day <= monthLength(date.year, date.month);
  if (!inCalendar) {
    warnings.push_back("the date " + formatDate(date) +
                       " is not in the calendar, so it counts as " +
                       formatDate(civilDate(dayNumber(date.year, date.month, date.day))));
  }
  if (date.year < 100)
    warnings.push_back(describeShortYear(date));
}

// The words of the units of the counts: days, hours, months.
const PluralForms* const kUnitWords[] = {&dayWords, &hourWords, &monthWords};

// The names of each unit stand one after the other in the set: past, remaining, word.
int firstOfUnit(int unit) {
  return macros::countdownIndex::daysPast + 3 * unit;
}

std::string nameOf(int index) {
  return std::string(macros::countdownNames.name(index).view());
}

// Which of a unit's names the template holds.
struct HeldNames {
  bool past;
  bool remaining;
  bool word;
};

// A date in the past has nothing remaining and one in the future nothing past. A year written
// short has most likely passed by far.
std::optional<std::string> directionProblem(const HeldNames (&held)[3], std::int32_t days,
                                            const DateFields& date) {
  for (int unit = 0; unit < 3; ++unit) {
    if (days > 0 && held[unit].remaining) {
      return "the date " + formatDate(date) + " has passed, and " + nameOf(firstOfUnit(unit) + 1) +
             " counts only towards a date still to come" +
             (date.year < 100 ? "; " + describeShortYear(date) : "");
    }
    if (days < 0 && held[unit].past) {
      return "the date " + formatDate(date) + " is still to come, and " +
             nameOf(firstOfUnit(unit)) + " counts only from a date that has passed";
    }
  }
  return std::nullopt;
}

// The values of the count, its negation and the unit word of one unit, whose names stand one
// after the other in the set from `first`. A name that the template did not hold cannot come in
// later: no value holds a "%". So the names it lacks get no value; it would change nothing.
void addUnitValues(MacroValues& values, const HeldNames& held, std::int32_t count,
                   const PluralForms& words, int first) {
  if (held.past)
    values.set(first, formatInteger(count));
  if (!held.remaining && !held.word)
    return;
  ShortText remaining = formatInteger(wrappingNegate(count));
  if (held.remaining)
    values.set(first + 1, remaining);
  if (held.word)
    values.set(first + 2, choosePluralForm(remaining, words));
}

}  // namespace

LineVerdict handleCountdownLine(const ShortText& line, const ClockReading& clock,
                               OutputCollections& output) {
  CountdownEntry entry;
  LineVerdict verdict = cutCountdownLine(line, entry);
  if (!verdict.accepted)
    return verdict;
  std::int32_t days =
      wrappingSubtract(dayNumber(clock.year, clock.month, clock.day),
                       dayNumber(entry.date.year, entry.date.month, entry.date.day));
  std::int32_t hours = wrappingAdd(wrappingMultiply(days, 24), clock.hour);
  std::int32_t months = days / 31;
  const std::int32_t counts[] = {days, hours, months};
  const TemplateScan scan = macros::countdownNames.scan(entry.pattern.view());
  HeldNames held[3];
  for (int unit = 0; unit < 3; ++unit) {
    const int first = firstOfUnit(unit);
    held[unit] = {scan.holds(first), scan.holds(first + 1), scan.holds(first + 2)};
  }
  if (std::optional<std::string> problem = directionProblem(held, days, entry.date))
    return LineVerdict::refused(std::move(*problem));
  warnAboutDate(entry.date, verdict.warnings);
  warnAboutMacroNames(scan, macros::countdownNames, "dates.ctl", verdict.warnings);
  MacroValues values;
  for (int unit = 0; unit < 3; ++unit)
    addUnitValues(values, held[unit], counts[unit], *kUnitWords[unit], firstOfUnit(unit));
  // Like every name, %QUOTE comes in by no value: filled only where the template holds it.
  if (scan.holds(macros::countdownIndex::quote))
    values.set(macros::countdownIndex::quote, macros::doubleQuote);
  expandNames(entry.pattern, macros::countdownNames, scan, values);
  addOutputLine(entry.pattern, entry.fileName, output);
  return verdict;
}

}  // namespace ostrel
