#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calendar/date_field.h"
#include "entries/line_cutter.h"
#include "templates/macro_name_set.h"
#include "text/byte_lanes.h"
#include "text/integer_field.h"

namespace ostrel {

// The wording of refusals and warnings shared by both kinds of line.

/// How a line of each kind is written, for the end of a refusal about its shape.
inline constexpr std::string_view kCountdownShape =
    "a line of dates.ctl is \"template\",day/month/year,file name";
inline constexpr std::string_view kPeriodShape =
    "a line of periods.ctl is \"template\" \"bm\",width,first day,last day,file name";

/// `bytes` in single quotes, escaped as escapeText writes them.
std::string quoted(std::string_view bytes);
/// A date as day/month/year.
std::string formatDate(const DateFields& date);
/// That the year of `date`, below 100, is taken as it stands, and how to write it.
std::string describeShortYear(const DateFields& date);
/// Why the field `what` (such as "date" or "first day"), written as `text`, is no date.
std::string describeDateProblem(std::string_view what, std::string_view text,
                                const DateField& date);
/// Why the field `what`, written as `text`, is no whole number; `within` names the field it is
/// a part of, when it is one.
std::string describeNumberProblem(std::string_view what, std::string_view text,
                                  NumberProblem problem, std::string_view within = {});
/// The reason for a line whose template has no closing double quote.
std::string describeMissingTemplateEnd(const LineCutter& cutter, std::string_view shape);

/// Warns when the line does not start with a double quote: that first byte is dropped all
/// the same, which is rarely what was meant.
void warnAboutOpening(const LineCutter& cutter, std::vector<std::string>& warnings);
/// Warns about each "%" name the scan found that is no macro of `names`, the macros of a line
/// of `kind`: misspelt, or only the beginning of one. Silent when scan.unknownCount() is 0.
void warnAboutMacroNames(const TemplateScan& scan, const MacroNameSet& names, std::string_view kind,
                         std::vector<std::string>& warnings);
/// Warns when the template holds Cyrillic typed in UTF-8, which is written as it stands beside
/// the code page 866 words; `kind` is the control file to convert.
void warnAboutUtf8Template(std::string_view pattern, std::string_view kind,
                           std::vector<std::string>& warnings);
/// Warns when the file name holds " ;": comments are whole lines, so a note after the name
/// is part of it.
void warnAboutFileName(std::string_view fileName, std::vector<std::string>& warnings);

/// Whether warnAboutUtf8Template could warn: the template holds a byte above 127. The one walk
/// asks it of every common line, and most templates are ASCII: told here, without a call.
inline bool mayHoldUtf8Letters(std::string_view pattern) {
  return holdsHighByte(pattern.data(), pattern.size());
}

/// Whether warnAboutFileName could warn: the name holds a ";".
inline bool mayHoldNoteInName(std::string_view fileName) {
  return holdsByte(fileName.data(), fileName.size(), ';');
}

/// Whether warnAboutOpening is silent: the line opens with a double quote.
inline bool opensWithQuote(const LineCutter& cutter) {
  return cutter.openingByte() == '"';
}

}  // namespace ostrel
