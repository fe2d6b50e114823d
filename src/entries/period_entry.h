#pragma once

#include "driver/entry_contract.h"

namespace ostrel {

/// Handles one "periods.ctl" line: "template" "bm",width,D/M/Y,D/M/Y,file name.
bool parsePeriodLine(const ShortText& line, const ClockReading& clock, OutputCollections& output);

}  // namespace ostrel
