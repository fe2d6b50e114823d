#pragma once

#include <cstdint>
#include <optional>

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

}  // namespace ostrel
