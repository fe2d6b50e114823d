#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/short_text.h"

namespace ostrel {

/// A D/M/Y date field as written: no range check, so 0 and negative values stay.
struct DateFields {
  std::int32_t day;
  std::int32_t month;
  std::int32_t year;
};

/// Reads "D/M/Y" with spaces allowed at both ends of the field; each part is an integer field.
std::optional<DateFields> parseDateField(const ShortText& text);
/// The same for bytes that are not a ShortText of their own, such as a field of a line.
std::optional<DateFields> parseDateField(std::string_view text);

}  // namespace ostrel
