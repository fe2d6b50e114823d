#include "entries/line_wording.h"

#include "text/escaped_text.h"

namespace ostrel {

std::string quoted(std::string_view bytes) {
  // Appended one by one: a chain of + trips a false warning of GCC 12.
  std::string text = "'";
  text.append(escapeText(bytes));
  text.push_back('\'');
  return text;
}

std::string formatDate(const DateFields& date) {
  return std::to_string(date.day) + "/" + std::to_string(date.month) + "/" +
         std::to_string(date.year);
}

std::string describeNumberProblem(std::string_view what, std::string_view text,
                                  NumberProblem problem, std::string_view within) {
  std::string field("the ");
  field.append(what);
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
  const std::string part = kParts[date.part - 1];
  if (trimSpaces(date.partText).empty()) {
    return "the " + part + " is missing in the " + name + " " + quoted(text) +
           "; write it as day/month/year, such as 25/12/2026";
  }
  return describeNumberProblem(part, date.partText, date.numberProblem,
                               " of the " + name + " " + quoted(text));
}

std::string describeMissingTemplateEnd(const LineCutter& cutter, std::string_view shape) {
  if (cutter.blank())
    return "the line holds nothing but spaces; delete it, or begin it with ; to make it a comment";
  return "the template has no closing double quote; " + std::string(shape);
}

void warnAboutOpening(const LineCutter& cutter, std::vector<std::string>& warnings) {
  if (cutter.openingByte() == '"')
    return;
  char byte = static_cast<char>(cutter.openingByte());
  warnings.push_back("the line does not start with a double quote, so its first byte " +
                     quoted(std::string_view(&byte, 1)) +
                     " is dropped as if it were one; begin the template with \"");
}

void warnAboutMacroNames(const TemplateScan& scan, std::string_view kind,
                         std::vector<std::string>& warnings) {
  for (int index = 0; index < scan.unknownCount(); ++index) {
    warnings.push_back(std::string(scan.unknown(index)) + " is no macro of " + std::string(kind) +
                       ", so it stays in the text as it is; check its spelling");
  }
}

}  // namespace ostrel
