#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/clock_reading.h"
#include "output/output_collections.h"
#include "text/short_text.h"

namespace ostrel {

/// What became of one control-file line. A refused line carries its reason; an accepted one
/// may carry warnings about what is probably not what was meant. Both are plain English and
/// name no file or line: the driver adds those.
struct LineVerdict {
  bool accepted = true;
  std::string reason;
  std::vector<std::string> warnings;
  /// Accepted, but memory ran out keeping what it gives (addOutputLine said so).
  bool outOfMemory = false;

  static LineVerdict refused(std::string why) { return {false, std::move(why), {}, false}; }
};

/// Handles one control-file line (1 to 255 bytes, as read, not a comment). Its only lasting
/// effect is at most one addOutputLine call, made last, whose result it returns in
/// `outOfMemory`, and none for a refused line.
using EntryHandler = LineVerdict (*)(const ShortText& line, const ClockReading& clock,
                                     OutputCollections& output);

/// A handler's one walk for lines of the common shape: nothing, with nothing done, for a line
/// it does not take.
using OneWalk = std::optional<LineVerdict> (*)(const ShortText& line, const ClockReading& clock,
                                               OutputCollections& output);

}  // namespace ostrel
