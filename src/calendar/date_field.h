#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/integer_field.h"

namespace ostrel {

/// A D/M/Y date field as written: no range check, so 0 and negative values stay.
struct DateFields {
  std::int32_t day;
  std::int32_t month;
  std::int32_t year;
};

/// Why a date field was not read.
enum class DateProblem : std::uint8_t {
  none,
  blank,     // nothing but spaces
  oneSlash,  // no "/" or only one
  badPart,   // `part` is not an integer field, for `numberProblem`
};

/// A date field as read: its values, or why there are none.
struct DateField {
  DateFields date{};
  DateProblem problem = DateProblem::none;
  int part = 0;  // 1 for the day, 2 for the month, 3 for the year
  NumberProblem numberProblem = NumberProblem::none;
  std::string_view partText;  // that part as written, a view of the text read
};

/// Reads "D/M/Y" with spaces allowed at both ends of the field; each part is an integer field.
DateField parseDateField(std::string_view text);

/// Reads a date field written the plain way, "D/M/Y" with each part a plain integer field (see
/// parsePlainIntegerField), which parseDateField reads as the same date; nullopt for any other
/// spelling, which it decides.
std::optional<DateFields> parsePlainDateField(std::string_view text);

}  // namespace ostrel
