#pragma once

#include "entries/entry_handler.h"

namespace ostrel {

/// Handles one "periods.ctl" line: "template" "bm",width,D/M/Y,D/M/Y,file name.
LineVerdict handlePeriodLine(const ShortText& line, const ClockReading& clock,
                             OutputCollections& output);

}  // namespace ostrel
