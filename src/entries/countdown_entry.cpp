#include "entries/countdown_entry.h"

namespace ostrel {

// Countdown lines are not understood yet; every one is refused.
bool parseCountdownLine(const ShortText&, const ClockReading&, OutputCollections&) {
  return false;
}

}  // namespace ostrel
