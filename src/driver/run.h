#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "calendar/clock_reading.h"
#include "entries/countdown_entry.h"
#include "entries/entry_handler.h"
#include "entries/period_entry.h"
#include "files/file_system.h"
#include "output/console.h"

namespace ostrel {

/// The handlers of "dates.ctl" and "periods.ctl" lines.
struct EntryHandlers {
  EntryHandler countdown = handleCountdownLine;
  EntryHandler period = handlePeriodLine;
};

/// Limits a test may set; the program runs with the defaults.
struct RunOptions {
  /// The bytes the output collections may take.
  std::size_t memoryLimit = std::numeric_limits<std::size_t>::max();
  /// Threads for large control files; 0 for one per CPU the process may run on.
  unsigned threads = 0;
  /// A control file this large or larger is handled on several threads.
  std::uint64_t threadedFromBytes = std::uint64_t{1} << 20;
  /// The size of the chunks a control file is cut into.
  std::size_t chunkBytes = std::size_t{256} << 10;
};

/// The exit status: 1 alone for arguments, 32 alone when memory ran out (no output file is
/// written then), else the sum of the bits of what went wrong.
enum RunStatus : int {
  kArgumentsStatus = 1,
  kRefusedDateLineStatus = 2,
  kRefusedPeriodLineStatus = 4,
  kDatesNotOpenedStatus = 8,
  kPeriodsNotOpenedStatus = 16,
  kOutOfMemoryStatus = 32,
  /// Some output file could not be written.
  kWriteFailureStatus = 64,
};
constexpr const char* kOutOfMemoryMessage = "Out of memory: no output file was written.";

/// One whole run: banner, the refusal of arguments, one clock reading, both control files from
/// the current folder, then the output files. Returns the exit status.
int runOstrel(int argumentCount, const std::function<ClockReading()>& readClock, FileSystem& files,
              Console& console, const EntryHandlers& handlers = {}, const RunOptions& options = {});

}  // namespace ostrel
