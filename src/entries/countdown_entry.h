#pragma once

#include "driver/entry_contract.h"

namespace ostrel {

/// Handles one "dates.ctl" line: "template",D/M/Y,file name.
bool parseCountdownLine(const ShortText& line, const ClockReading& clock,
                        OutputCollections& output);

}  // namespace ostrel
