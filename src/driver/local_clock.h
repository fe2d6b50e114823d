#pragma once

#include "calendar/clock_reading.h"

namespace ostrel {

/// Year, month, day and hour from a single reading of the local clock, so that they always
/// belong to the same moment.
ClockReading readLocalClock();

}  // namespace ostrel
