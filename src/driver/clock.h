#pragma once

#include "driver/entry_contract.h"

namespace ostrel {

/// Year, month, day and hour from a single reading of the local clock, so that they always
/// belong to the same moment.
ClockReading readLocalClock();

}  // namespace ostrel
