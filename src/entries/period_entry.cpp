#include "entries/period_entry.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/date_field.h"
#include "calendar/day_number.h"
#include "calendar/period_bounds.h"
#include "calendar/period_days.h"
#include "calendar/period_reach.h"
#include "entries/line_cutter.h"
#include "entries/line_wording.h"
#include "entries/macro_names.h"
#include "templates/macro_expansion.h"
#include "templates/period_percent.h"
#include "templates/plural_words.h"
#include "templates/progress_bar.h"
#include "text/escaped_text.h"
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
  std::string_view glyphField;  // from the glyphs on, a view of the line
  std::int32_t width;
  DateFields start;  // as written: the bounds are resolved into copies
  DateFields end;
  ShortText fileName;
};

// The number of bytes of the UTF-8 sequence that `bytes` starts with, or 0 when it starts with
// none of two bytes or more.
std::size_t utf8SequenceAt(std::string_view bytes) {
  if (bytes.empty())
    return 0;
  auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || bytes.size() < length)
    return 0;
  for (std::size_t index = 1; index < length; ++index) {
    if ((static_cast<unsigned char>(bytes[index]) & 0xC0) != 0x80)
      return 0;
  }
  return length;
}

// The next comma-terminated field read as a date, called `what` in a refusal.
LineVerdict takeDateField(LineCutter& cutter, std::string_view what, DateFields& date) {
  std::optional<std::string_view> field = cutter.takeUntil(',');
  if (!field) {
    return LineVerdict::refused("there is no comma after the " + std::string(what) + " " +
                                quoted(cutter.rest()) + "; " + std::string(kPeriodShape));
  }
  DateField read = parseDateField(*field);
  if (read.problem != DateProblem::none)
    return LineVerdict::refused(describeDateProblem(what, *field, read));
  date = read.date;
  return {};
}

// Whether the glyph field starts with a UTF-8 sequence, or holds one from its second byte:
// asked only of a template that draws a bar.
bool glyphsLookLikeUtf8(std::string_view glyphs) {
  return utf8SequenceAt(glyphs) != 0 || (!glyphs.empty() && utf8SequenceAt(glyphs.substr(1)) != 0);
}

// The two glyphs may be any bytes; the byte after them (the closing quote) is not looked at.
void takeGlyphs(LineCutter& cutter, PeriodEntry& entry) {
  entry.glyphField = cutter.rest();
  const std::string_view glyphs = entry.glyphField;
  entry.baseGlyph = glyphs.size() >= 1 ? static_cast<unsigned char>(glyphs[0]) : 0;
  entry.markGlyph = glyphs.size() >= 2 ? static_cast<unsigned char>(glyphs[1]) : 0;
  cutter.drop(3);
}

// A width refused because a glyph field that is not closed took the comma in front of it: the
// field names the mistake better than the width does.
std::optional<std::string> describeGlyphsThatTookTheComma(std::string_view glyphs,
                                                          std::string_view skipped,
                                                          std::string_view widthText) {
  if (glyphs.size() < 3 || glyphs[2] != ',')
    return std::nullopt;
  const std::string what = "the width " + quoted(trimSpaces(skipped)) + " was skipped and " +
                           quoted(trimSpaces(widthText)) + " read as the width";
  if (glyphs[1] == '"') {
    return "the bar glyphs \"" + escapeText(glyphs.substr(0, 1)) +
           "\" are one byte, but a bar takes two, such as \"-#\": the closing double quote was "
           "taken as the second glyph, so " +
           what;
  }
  return "the bar glyphs " + quoted(glyphs.substr(0, 2)) +
         " have no closing double quote, so the comma after them was dropped in its place, " +
         what + "; write them as \"" + escapeText(glyphs.substr(0, 2)) + "\"";
}

// The width: the field after the text skipped up to the comma that follows the glyphs.
LineVerdict takeWidth(LineCutter& cutter, PeriodEntry& entry, std::string_view skipped) {
  std::optional<std::string_view> widthText = cutter.takeUntil(',');
  if (!widthText) {
    return LineVerdict::refused("there is no comma after the bar width " + quoted(cutter.rest()) +
                                "; " + std::string(kPeriodShape));
  }
  IntegerField width = parseIntegerField(trimSpaces(*widthText));
  if (width.problem != NumberProblem::none) {
    if (std::optional<std::string> why =
            describeGlyphsThatTookTheComma(entry.glyphField, skipped, *widthText))
      return LineVerdict::refused(std::move(*why));
    return LineVerdict::refused(describeNumberProblem("bar width", *widthText, width.problem));
  }
  entry.width = width.value;
  return {};
}

// Whether the glyph field holds more than the two bytes a bar takes.
bool glyphFieldHoldsMore(std::string_view glyphs) {
  return glyphs.size() >= 3 && glyphs[2] != '"' && glyphs[2] != ',';
}

// A glyph field of more than two bytes: the bytes after the second are dropped.
void warnAboutGlyphField(std::string_view glyphs, std::vector<std::string>& warnings) {
  if (!glyphFieldHoldsMore(glyphs))
    return;
  const std::string_view field =
      glyphs.substr(0, std::min(glyphs.find('"', 2), glyphs.find(',', 2)));
  warnings.push_back("the bar glyphs " + quoted(field) + " hold " + std::to_string(field.size()) +
                     " bytes, but a bar takes two, the one that fills it and the one that marks "
                     "it; what follows " +
                     quoted(field.substr(0, 2)) + " is dropped");
}

bool monthCountsOn(const DateFields& date) {
  return date.month > 12;
}

// A month above 12 counts on into the next year, which is seldom what was meant.
void warnAboutMonth(const DateFields& date, std::string_view what,
                    std::vector<std::string>& warnings) {
  warnings.push_back("the month " + std::to_string(date.month) + " of the " + std::string(what) +
                     " " + formatDate(date) +
                     " is above 12, so it counts on into the year after: month 13 is January, "
                     "14 February");
}

// What is probably not meant in the fields of an accepted line, in the order they stand.
void warnAboutFields(const LineCutter& cutter, const PeriodEntry& entry, std::string_view pattern,
                     std::vector<std::string>& warnings) {
  warnAboutOpening(cutter, warnings);
  warnAboutUtf8Template(pattern, "periods.ctl", warnings);
  if (monthCountsOn(entry.start))
    warnAboutMonth(entry.start, "first day", warnings);
  if (monthCountsOn(entry.end))
    warnAboutMonth(entry.end, "last day", warnings);
  warnAboutFileName(entry.fileName.view(), warnings);
}

// "template" ignored "bm" ignored,width,D/M/Y,D/M/Y,file name. Refused when the line does not
// have that shape.
LineVerdict cutPeriodLine(const ShortText& line, PeriodEntry& entry) {
  LineCutter cutter(line);
  std::optional<std::string_view> pattern = cutter.takeUntil('"');
  if (!pattern)
    return LineVerdict::refused(describeMissingTemplateEnd(cutter, kPeriodShape));
  if (!cutter.skipPast('"')) {
    return LineVerdict::refused(
        "there is no double quote after the template to open the bar "
        "glyphs; " +
        std::string(kPeriodShape));
  }
  // The entry's texts start empty: appending copies the bytes alone, where assigning a new
  // text would copy all of its room.
  entry.pattern.append(*pattern);
  takeGlyphs(cutter, entry);
  std::optional<std::string_view> skipped = cutter.takeUntil(',');
  if (!skipped)
    return LineVerdict::refused("there is no comma after the bar glyphs; " +
                                std::string(kPeriodShape));
  LineVerdict verdict = takeWidth(cutter, entry, *skipped);
  if (verdict.accepted)
    verdict = takeDateField(cutter, "first day", entry.start);
  if (verdict.accepted)
    verdict = takeDateField(cutter, "last day", entry.end);
  if (!verdict.accepted)
    return verdict;
  entry.fileName.append(trimSpaces(cutter.rest()));
  warnAboutFields(cutter, entry, *pattern, verdict.warnings);
  return verdict;
}

namespace name = macros::periodIndex;

// The counts a period fills, each with the name of its word and its words.
struct CountRow {
  int count;
  int word;
  const PluralForms& words;
};
constexpr CountRow kCountRows[] = {
    {name::hoursPast, name::hoursPastWord, hourWords},
    {name::hoursRemaining, name::hoursRemainingWord, hourWords},
    {name::daysPast, name::daysPastWord, dayWords},
    {name::daysRemaining, name::daysRemainingWord, dayWords},
    {name::monthsPast, name::monthsPastWord, monthWords},
    {name::monthsRemaining, name::monthsRemainingWord, monthWords},
};

// The names are filled in the order of the set, which must be: the bars, then the counts in
// the order of the rows, each followed by its word, then %QUOTE.
constexpr bool rowsInSetOrder() {
  int last = std::max(name::filledBar, name::markedBar);
  for (const CountRow& row : kCountRows) {
    if (row.count <= last || row.word <= row.count)
      return false;
    last = row.word;
  }
  return last < name::quote;
}
static_assert(rowsInSetOrder());

// The values of a count, and then of its word, but only when the template held the count.
void addCountValues(TemplateFill& fill, const TemplateScan& held, const CountRow& row,
                    std::int32_t count) {
  if (!held.holds(row.count))
    return;
  ShortText countText = formatInteger(count);
  fill.set(row.count, countText);
  if (fill.canStillStand(row.word))
    fill.set(row.word, choosePluralForm(countText, row.words));
}

bool drawsBar(const TemplateScan& scan) {
  return scan.holds(name::filledBar) || scan.holds(name::markedBar);
}

void addBarValues(TemplateFill& fill, const TemplateScan& held, const PeriodEntry& entry,
                  double percent) {
  const bool filled = held.holds(name::filledBar);
  const bool marked = held.holds(name::markedBar);
  if (!filled && !marked)
    return;
  const std::int32_t fillCount = barFillCount(entry.width, percent);
  if (filled) {
    fill.set(name::filledBar,
             buildProgressBar(entry.baseGlyph, entry.markGlyph, entry.width, fillCount, true));
  }
  if (marked) {
    fill.set(name::markedBar,
             buildProgressBar(entry.baseGlyph, entry.markGlyph, entry.width, fillCount, false));
  }
}

// Misspelt names, and in a template that draws a bar, glyphs that look like UTF-8 or more
// glyphs than a bar takes.
void warnAboutTemplate(const TemplateScan& scan, const PeriodEntry& entry,
                       std::vector<std::string>& warnings) {
  warnAboutMacroNames(scan, macros::periodNames, "periods.ctl", warnings);
  if (!drawsBar(scan))
    return;
  if (!glyphsLookLikeUtf8(entry.glyphField)) {
    warnAboutGlyphField(entry.glyphField, warnings);
    return;
  }
  warnings.push_back(
      "the bar glyphs look like the start of a UTF-8 character, but a glyph is one byte; "
      "write the control file in code page 866, where each shade and block character is one "
      "byte");
}

// The values of the bars, the counts and their words, and %QUOTE, for the names that can still
// stand, after the percent.
void addValues(TemplateFill& fill, const TemplateScan& held, const PeriodEntry& entry,
               const PeriodDays& place, std::int32_t hour, double percent) {
  std::int32_t hoursPassed = wrappingAdd(wrappingMultiply(place.daysPassed, 24), hour);
  std::int32_t hoursRemaining =
      place.daysRemaining == 0 ? 0
                               : wrappingSubtract(wrappingMultiply(place.daysRemaining, 24), hour);
  const std::int32_t counts[] = {hoursPassed,           hoursRemaining,
                                 place.daysPassed,      place.daysRemaining,
                                 place.daysPassed / 31, place.daysRemaining / 31};
  addBarValues(fill, held, entry, percent);
  for (std::size_t row = 0; row < std::size(kCountRows); ++row)
    addCountValues(fill, held, kCountRows[row], counts[row]);
  if (fill.canStillStand(name::quote))
    fill.set(name::quote, macros::doubleQuote);
}

void fillPeriodTemplate(PeriodEntry& entry, const PeriodDays& place, std::int32_t hour,
                        std::vector<std::string>& warnings) {
  ShortText& pattern = entry.pattern;
  double percent = periodPercent(place.daysPassed, place.totalDays);
  // The percent goes in first, on its own: its digits can complete a bar's name.
  expandMacro(pattern, macros::percent, formatFixed2(percent));
  const TemplateScan held = macros::periodNames.scan(pattern.view());
  warnAboutTemplate(held, entry, warnings);
  TemplateFill fill(macros::periodNames, held);
  addValues(fill, held, entry, place, hour, percent);
  fill.fill(pattern);
}

// Where today lies in the period of the entry, its bounds resolved against today.
PeriodDays placeToday(const PeriodEntry& entry, const ClockReading& clock) {
  DateFields start = entry.start;
  DateFields end = entry.end;
  resolvePeriodBounds(start, end, clock.year, clock.month, clock.day);
  return periodDays(start, end, dayNumber(clock.year, clock.month, clock.day));
}

// Cuts the line as cutPeriodLine does, into `entry` but for the template and the file name,
// which stay views of the line, where nothing in it is refused or warned of: it opens with the
// double quote, the glyph field holds two bytes, the width and the dates are plain, no month
// is above 12, the template has no byte above 127 and the file name no ";".
bool cutCommonLine(const ShortText& line, PeriodEntry& entry, std::string_view& pattern,
                   std::string_view& fileName) {
  LineCutter cutter(line);
  const std::optional<std::string_view> cut = cutter.takeUntil('"');
  if (!opensWithQuote(cutter) || !cut || !cutter.skipPast('"'))
    return false;
  takeGlyphs(cutter, entry);
  std::optional<std::string_view> fields[3];
  if (glyphFieldHoldsMore(entry.glyphField) || !cutter.skipPast(','))
    return false;
  for (std::optional<std::string_view>& field : fields)
    field = cutter.takeUntil(',');
  if (!fields[2])
    return false;
  const std::optional<std::int32_t> width = parsePlainIntegerField(*fields[0]);
  const std::optional<DateFields> start = parsePlainDateField(*fields[1]);
  const std::optional<DateFields> end = parsePlainDateField(*fields[2]);
  if (!width || !start || !end || monthCountsOn(*start) || monthCountsOn(*end))
    return false;
  entry.width = *width;
  entry.start = *start;
  entry.end = *end;
  pattern = *cut;
  fileName = trimSpaces(cutter.rest());
  return !mayHoldUtf8Letters(pattern) && !mayHoldNoteInName(fileName);
}

}  // namespace

std::optional<LineVerdict> handleCommonPeriodLine(const ShortText& line, const ClockReading& clock,
                                                  OutputCollections& output) {
  PeriodEntry entry;
  std::string_view pattern;
  std::string_view fileName;
  if (!cutCommonLine(line, entry, pattern, fileName))
    return std::nullopt;
  const TemplateScan held = macros::periodNames.scan(pattern);
  if (held.unknownCount() != 0 || (drawsBar(held) && glyphsLookLikeUtf8(entry.glyphField)))
    return std::nullopt;
  const PeriodDays place = placeToday(entry, clock);
  // A period that does not hold today names no file; only one that never holds is warned of.
  if (!place.holds()) {
    if (periodNeverHolds(entry.start, entry.end))
      return std::nullopt;
    return LineVerdict{};
  }
  const double percent = periodPercent(place.daysPassed, place.totalDays);
  TemplateFill fill(macros::periodNames, held);
  // No name is unknown, so the percent's digits complete none: it is filled with the others.
  if (fill.canStillStand(name::percent))
    fill.set(name::percent, formatFixed2(percent));
  addValues(fill, held, entry, place, clock.hour, percent);
  ShortText filled;
  if (!fill.fillInOneWalk(pattern, filled))
    return std::nullopt;
  LineVerdict verdict;
  verdict.outOfMemory = !addOutputLine(filled.view(), fileName, output);
  return verdict;
}

LineVerdict handlePeriodLineInFull(const ShortText& line, const ClockReading& clock,
                                   OutputCollections& output) {
  PeriodEntry entry;
  LineVerdict verdict = cutPeriodLine(line, entry);
  if (!verdict.accepted)
    return verdict;
  const PeriodDays place = placeToday(entry, clock);
  // A period that does not hold today is accepted but names no file; its template still gets
  // the warnings, which would show on another day.
  if (!place.holds()) {
    warnAboutTemplate(macros::periodNames.scan(entry.pattern.view()), entry, verdict.warnings);
    if (periodNeverHolds(entry.start, entry.end)) {
      verdict.warnings.push_back("the period from " + formatDate(entry.start) + " to " +
                                 formatDate(entry.end) +
                                 " never holds, so its file is never written");
    }
    return verdict;
  }
  fillPeriodTemplate(entry, place, clock.hour, verdict.warnings);
  verdict.outOfMemory = !addOutputLine(entry.pattern, entry.fileName, output);
  return verdict;
}

LineVerdict handlePeriodLine(const ShortText& line, const ClockReading& clock,
                             OutputCollections& output) {
  if (std::optional<LineVerdict> verdict = handleCommonPeriodLine(line, clock, output))
    return std::move(*verdict);
  return handlePeriodLineInFull(line, clock, output);
}

}  // namespace ostrel
