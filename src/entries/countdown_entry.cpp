#include "entries/countdown_entry.h"

#include <array>
#include <iterator>
#include <optional>
#include <string_view>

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

bool isInCalendar(const DateFields& date) {
  return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= monthLength(date.year, date.month);
}

bool isShortYear(const DateFields& date) {
  return date.year < 100;
}

// A date that is not in the calendar, or a year written short, still counts, but most likely
// not as meant.
void warnAboutDate(const DateFields& date, std::vector<std::string>& warnings) {
  if (!isInCalendar(date)) {
    warnings.push_back("the date " + formatDate(date) +
                       " is not in the calendar, so it counts as " +
                       formatDate(civilDate(dayNumber(date.year, date.month, date.day))));
  }
  if (isShortYear(date))
    warnings.push_back(describeShortYear(date));
}

namespace name = macros::countdownIndex;

// The names of each unit, days, hours and months: its count (today minus the date), the
// negation of the count, and the word that agrees with the negation; and its words.
struct UnitRow {
  int past;
  int remaining;
  int word;
  const PluralForms& words;
};
constexpr UnitRow kUnitRows[] = {
    {name::daysPast, name::daysRemaining, name::dayWord, dayWords},
    {name::hoursPast, name::hoursRemaining, name::hourWord, hourWords},
    {name::monthsPast, name::monthsRemaining, name::monthWord, monthWords},
};

// The names are filled in the order of the set, which must be that of the rows, each row's
// count before its negation and its word, and %QUOTE last.
constexpr bool rowsInSetOrder() {
  int last = -1;
  for (const UnitRow& row : kUnitRows) {
    if (row.past <= last || row.remaining <= row.past || row.word <= row.remaining)
      return false;
    last = row.word;
  }
  return last < name::quote;
}
static_assert(rowsInSetOrder());

std::string nameOf(int index) {
  return std::string(macros::countdownNames.name(index).view());
}

// A date in the past has nothing remaining and one in the future nothing past. A year written
// short has most likely passed by far.
std::optional<std::string> directionProblem(const TemplateScan& scan, std::int32_t days,
                                            const DateFields& date) {
  for (const UnitRow& row : kUnitRows) {
    if (days > 0 && scan.holds(row.remaining)) {
      return "the date " + formatDate(date) + " has passed, and " + nameOf(row.remaining) +
             " counts only towards a date still to come" +
             (isShortYear(date) ? "; " + describeShortYear(date) : "");
    }
    if (days < 0 && scan.holds(row.past)) {
      return "the date " + formatDate(date) + " is still to come, and " + nameOf(row.past) +
             " counts only from a date that has passed";
    }
  }
  return std::nullopt;
}

// Days from `date` to today, hours from its 00:00 to the current hour, and 31-day months: the
// counts of the rows, in their order.
std::array<std::int32_t, 3> unitCounts(const ClockReading& clock, const DateFields& date) {
  static_assert(std::size(kUnitRows) == 3);
  const std::int32_t days = wrappingSubtract(dayNumber(clock.year, clock.month, clock.day),
                                             dayNumber(date.year, date.month, date.day));
  return {days, wrappingAdd(wrappingMultiply(days, 24), clock.hour), days / 31};
}

// The values of the count, its negation and the unit word of one unit, for the names that can
// still stand.
void addUnitValues(TemplateFill& fill, const UnitRow& row, std::int32_t count) {
  if (fill.canStillStand(row.past))
    fill.set(row.past, formatInteger(count));
  const bool remaining = fill.canStillStand(row.remaining);
  if (!remaining && !fill.canStillStand(row.word))
    return;
  ShortText negated = formatInteger(wrappingNegate(count));
  if (remaining)
    fill.set(row.remaining, negated);
  if (fill.canStillStand(row.word))
    fill.set(row.word, choosePluralForm(negated, row.words));
}

// Gives every name that can still stand its value, in the order of the set.
void addValues(TemplateFill& fill, const std::array<std::int32_t, 3>& counts) {
  for (std::size_t unit = 0; unit < std::size(kUnitRows); ++unit)
    addUnitValues(fill, kUnitRows[unit], counts[unit]);
  if (fill.canStillStand(name::quote))
    fill.set(name::quote, macros::doubleQuote);
}

// The fields of a line of the common shape, as views of it.
struct CommonFields {
  std::string_view pattern;
  DateFields date;
  std::string_view fileName;
};

// Cuts the line as cutCountdownLine does, where nothing in it is refused or warned of: it opens
// with the double quote, its date is plain, in the calendar and of a full year, its template has
// no byte above 127 and its file name no ";".
bool cutCommonLine(const ShortText& line, CommonFields& fields) {
  LineCutter cutter(line);
  const std::optional<std::string_view> pattern = cutter.takeUntil('"');
  if (!opensWithQuote(cutter) || !pattern || !cutter.skipPast(','))
    return false;
  const std::optional<std::string_view> dateText = cutter.takeUntil(',');
  const std::optional<DateFields> date = dateText ? parsePlainDateField(*dateText) : std::nullopt;
  if (!date || !isInCalendar(*date) || isShortYear(*date))
    return false;
  fields = {*pattern, *date, trimSpaces(cutter.rest())};
  return !mayHoldUtf8Letters(fields.pattern) && !mayHoldNoteInName(fields.fileName);
}

}  // namespace

std::optional<LineVerdict> handleCommonCountdownLine(const ShortText& line,
                                                     const ClockReading& clock,
                                                     OutputCollections& output) {
  CommonFields fields;
  if (!cutCommonLine(line, fields))
    return std::nullopt;
  const std::array<std::int32_t, 3> counts = unitCounts(clock, fields.date);
  const TemplateScan scan = macros::countdownNames.scan(fields.pattern);
  if (scan.unknownCount() != 0 || directionProblem(scan, counts[0], fields.date))
    return std::nullopt;
  TemplateFill fill(macros::countdownNames, scan);
  addValues(fill, counts);
  ShortText filled;
  if (!fill.fillInOneWalk(fields.pattern, filled))
    return std::nullopt;
  LineVerdict verdict;
  verdict.outOfMemory = !addOutputLine(filled.view(), fields.fileName, output);
  return verdict;
}

LineVerdict handleCountdownLineInFull(const ShortText& line, const ClockReading& clock,
                                      OutputCollections& output) {
  CountdownEntry entry;
  LineVerdict verdict = cutCountdownLine(line, entry);
  if (!verdict.accepted)
    return verdict;
  const std::array<std::int32_t, 3> counts = unitCounts(clock, entry.date);
  const TemplateScan scan = macros::countdownNames.scan(entry.pattern.view());
  if (std::optional<std::string> problem = directionProblem(scan, counts[0], entry.date))
    return LineVerdict::refused(std::move(*problem));
  warnAboutDate(entry.date, verdict.warnings);
  warnAboutMacroNames(scan, macros::countdownNames, "dates.ctl", verdict.warnings);
  TemplateFill fill(macros::countdownNames, scan);
  addValues(fill, counts);
  fill.fill(entry.pattern);
  verdict.outOfMemory = !addOutputLine(entry.pattern, entry.fileName, output);
  return verdict;
}

LineVerdict handleCountdownLine(const ShortText& line, const ClockReading& clock,
                                OutputCollections& output) {
  if (std::optional<LineVerdict> verdict = handleCommonCountdownLine(line, clock, output))
    return std::move(*verdict);
  return handleCountdownLineInFull(line, clock, output);
}

}  // namespace ostrel
