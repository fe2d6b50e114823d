#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "driver/entry_contract.h"
#include "output/message_sink.h"

namespace ostrel {

/// The handlers of "dates.ctl" and "periods.ctl" lines.
struct EntryHandlers {
  EntryHandler countdown;
  EntryHandler period;
};

/// Exit status and message when memory ran out; no output file is written then.
constexpr int kOutOfMemoryStatus = 32;
constexpr const char* kOutOfMemoryMessage = "Out of memory: no output file was written.";

/// One whole run: banner, the refusal of arguments, one clock reading, both control files from
/// the current directory, then the output files. Returns the exit status. `memoryLimit` bounds
/// the output collections (tests only).
int runOstrel(int argumentCount, const std::function<ClockReading()>& readClock,
              const EntryHandlers& handlers, MessageSink& messages,
              std::size_t memoryLimit = std::numeric_limits<std::size_t>::max());

}  // namespace ostrel
