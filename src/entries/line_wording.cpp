/*
 * Builds the English sentences that tell a user why a control-file line was refused or what in it
 * looks unintended. The describe functions return a reason for the caller to put in a refusal,
 * while the warn functions append to the caller's list and leave it alone when they find nothing.
 * Neither kind changes the line. Date problems that come down to one bad number are passed on to
 * the number wording, so both read alike.
 */
#include "entries/line_wording.h"

#include "text/code_page_866.h"
#include "text/escaped_text.h"

namespace ostrel {
namespace {

// The most letters of UTF-8 Cyrillic a warning shows.
constexpr std::size_t kMostShownLetters = 24;

// The two bytes that UTF-8 gives a Cyrillic letter from \u0400 to \u047F: D0 or D1, then 80 to
// BF. Russian in code page 866 holds neither D0 nor D1 (they draw lines there).
bool cyrillicLetterAt(std::string_view bytes, std::size_t at) {
  // The mask 0xFE drops the lowest bit, so one comparison takes both D0 and D1. The length test
  // comes first because it guards the read of the second byte.
  return at + 1 < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xFE) == 0xD0 &&
         (static_cast<unsigned char>(bytes[at + 1]) & 0xC0) == 0x80;
}

// The first run of two or more such letters one after the other, or an empty view.
std::string_view firstCyrillicWord(std::string_view bytes) {
  // Two letters take four bytes, hence the bound; written as a sum, it cannot wrap below zero on a
  // short text. The search steps by single bytes because a word may begin at an odd offset.
  for (std::size_t at = 0; at + 3 < bytes.size(); ++at) {
    if (!cyrillicLetterAt(bytes, at) || !cyrillicLetterAt(bytes, at + 2))
      continue;
    std::size_t end = at + 4;
    // Growing by whole letters means the cut at 48 bytes never splits one.
    while (end - at < 2 * kMostShownLetters && cyrillicLetterAt(bytes, end))
      end += 2;
    return bytes.substr(at, end - at);
  }
  return {};
}

// The names of `names` whose bits `which` holds, as "%A, %B or %C".
std::string listNames(const MacroNameSet& names, std::uint32_t which) {
  std::string list;
  for (int index = 0; index < names.size(); ++index) {
    if ((which >> index & 1) == 0)
      continue;
    // Clears the lowest bit, which is the one of this name since lower ones are already gone. Zero
    // then means that this name is the last: bits 0, 2 and 3 give "A, C or D".
    which &= which - 1;
    if (!list.empty())
      list += which == 0 ? " or " : ", ";
    list += names.name(index).view();
  }
  return list;
}

}  // namespace

std::string quoted(std::string_view bytes) {
  // Appended one by one: a chain of + trips a false warning of GCC 12.
  std::string text = "'";
  text.append(escapeText(bytes));
  text.push_back('\'');
  return text;
}

// Written from the numbers, not from the line's text, so 05/03/2024 shows as 5/3/2024.
std::string formatDate(const DateFields& date) {
  return std::to_string(date.day) + "/" + std::to_string(date.month) + "/" +
         std::to_string(date.year);
}

// Meant for years below 100: 24 suggests 2024, and a negative year gets a fixed example instead.
std::string describeShortYear(const DateFields& date) {
  // A year written with two digits most likely meant this century.
  const std::int32_t meant = date.year >= 0 ? 2000 + date.year : 2026;
  return "the year " + std::to_string(date.year) + " of the date " + formatDate(date) +
         " is taken as it stands, not as a year of this century; write the year in full, such "
         "as " +
         std::to_string(meant);
}

std::string describeNumberProblem(std::string_view what, std::string_view text,
                                  NumberProblem problem, std::string_view within) {
  std::string field("the ");
  field.append(what);
  // Blank text is dealt with before quoting, as empty quotes would tell the reader nothing.
  if (trimSpaces(text).empty())
    return field + " is empty; write a whole number there";
  field.append(" ").append(quoted(text)).append(within);
  switch (problem) {
    case NumberProblem::noDigits:
      return field + " has no digits; write a whole number there";
    case NumberProblem::outOfRange:
      return field + " is too large; it must lie from -2147483648 to 2147483647";
    default:
      return field + " is not a whole number";
  }
}

std::string describeDateProblem(std::string_view what, std::string_view text,
                                const DateField& date) {
  std::string name(what);
  switch (date.problem) {
    case DateProblem::blank:
      return "the " + name + " is empty; write it as day/month/year, such as 25/12/2026";
    case DateProblem::oneSlash:
      return "the " + name + " " + quoted(text) +
             " is not day/month/year; it needs two / between three numbers";
    default:
      break;
  }
  static constexpr const char* kParts[] = {"day", "month", "year"};
  // Parts count from 1, so a problem other than the two above must come with a part from 1 to 3.
  const std::string part = kParts[date.part - 1];
  if (trimSpaces(date.partText).empty()) {
    return "the " + part + " is missing in the " + name + " " + quoted(text) +
           "; write it as day/month/year, such as 25/12/2026";
  }
  // A month "x" without digits gives "the month 'x' of the date '1/x/2024' has no digits".
  return describeNumberProblem(part, date.partText, date.numberProblem,
                               " of the " + name + " " + quoted(text));
}

std::string describeMissingTemplateEnd(const LineCutter& cutter, std::string_view shape) {
  // A blank line has no quote to find, so it ends up here too and gets advice of its own.
  if (cutter.blank())
    return "the line holds nothing but spaces; delete it, or begin it with ; to make it a comment";
  return "the template has no closing double quote; " + std::string(shape);
}

void warnAboutOpening(const LineCutter& cutter, std::vector<std::string>& warnings) {
  if (opensWithQuote(cutter))
    return;
  // Blank lines, whose opening byte is -1, are refused before warnings are gathered. The local
  // copy gives the view a byte to point at until it is quoted.
  char byte = static_cast<char>(cutter.openingByte());
  warnings.push_back("the line does not start with a double quote, so its first byte " +
                     quoted(std::string_view(&byte, 1)) +
                     " is dropped as if it were one; begin the template with \"");
}

void warnAboutMacroNames(const TemplateScan& scan, const MacroNameSet& names, std::string_view kind,
                         std::vector<std::string>& warnings) {
  for (int index = 0; index < scan.unknownCount(); ++index) {
    const std::string name(scan.unknown(index));
    // Bit i stands for name i, so `names` must be the set that the scan was made with.
    if (const std::uint32_t begun = scan.begun(index); begun != 0) {
      warnings.push_back(name + " is only the beginning of " + listNames(names, begun) +
                         ", so it stays in the text as it is; write the whole name");
      continue;
    }
    warnings.push_back(name + " is no macro of " + std::string(kind) +
                       ", so it stays in the text as it is; check its spelling");
  }
}

void warnAboutUtf8Template(std::string_view pattern, std::string_view kind,
                           std::vector<std::string>& warnings) {
  // A quick test that may say yes too often; the search for a word below decides.
  if (!mayHoldUtf8Letters(pattern))
    return;
  const std::string_view word = firstCyrillicWord(pattern);
  if (word.empty())
    return;
  const std::string file(kind);
  std::string shown;
  appendUtf8FromCodePage866(word, shown);
  warnings.push_back("the template holds UTF-8 Cyrillic (" + quoted(word) +
                     "), which is written as it stands beside the code page 866 words and so "
                     "shows as " +
                     quoted(shown) +
                     "; convert the file to code page 866: iconv -f UTF-8 -t CP866 " + file + " >" +
                     file + ".866 && mv " + file + ".866 " + file);
}

void warnAboutFileName(std::string_view fileName, std::vector<std::string>& warnings) {
  // The space counts: "n ;note" is warned of, "n;note" is not.
  if (fileName.find(" ;") == std::string_view::npos)
    return;
  warnings.push_back("the file name " + quoted(fileName) +
                     " holds ' ;', but a comment is a whole line that starts with ;, so what "
                     "follows is part of the name; put the note on a line of its own");
}

}  // namespace ostrel
