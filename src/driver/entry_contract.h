#pragma once

#include <cstdint>

#include "output/output_collections.h"
#include "text/short_text.h"

namespace ostrel {

/// The local date and hour, read once at the start of the run.
struct ClockReading {
  std::uint16_t year;
  std::uint16_t month;
  std::uint16_t day;
  std::uint16_t hour;
};

/// Handles one control-file line (1 to 255 bytes, as read, not a comment): true when accepted,
/// false when refused. Its only lasting effect is at most one addOutputLine call, made last.
using EntryHandler = bool (*)(const ShortText& line, const ClockReading& clock,
                              OutputCollections& output);

}  // namespace ostrel
