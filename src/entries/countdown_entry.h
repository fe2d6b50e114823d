#pragma once

#include "entries/entry_handler.h"

namespace ostrel {

/// Handles one "dates.ctl" line: "template",D/M/Y,file name.
LineVerdict handleCountdownLine(const ShortText& line, const ClockReading& clock,
                                OutputCollections& output);

}  // namespace ostrel
