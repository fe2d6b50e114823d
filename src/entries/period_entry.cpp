#include "entries/period_entry.h"

namespace ostrel {

// Period lines are not understood yet; every one is refused.
bool parsePeriodLine(const ShortText&, const ClockReading&, OutputCollections&) {
  return false;
}

}  // namespace ostrel
