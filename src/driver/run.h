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
  EntryHandler countdown = parseCountdownLine;
  EntryHandler period = parsePeriodLine;
};

/// Limits a test may set; the program runs with the defaults.
struct RunOptions {
  /// The bytes the output collections may take.
  std::size_t memoryLimit = std::numeric_limits<std::size_t>::max();
  /// Threads for large control files; 0 for one per CPU the process may run on.
  unsigned threads = 0;
  /// A control file this large or larger is handled on several threads.
  std::uint64_t threadedFromBytes = std::uint64_t{1} << 20;
  /// The size of the pieces a control file is cut into.
  std::size_t chunkBytes = std::size_t{256} << 10;
};

/// Exit status and message when memory ran out; no output file is written then.
constexpr int kOutOfMemoryStatus = 32;
constexpr const char* kOutOfMemoryMessage = "Out of memory: no output file was written.";
/// Added to the exit status when some output file could not be written.
constexpr int kWriteFailureStatus = 64;

/// One whole run: banner, the refusal of arguments, one clock reading, both control files from
/// the current folder, then the output files. Returns the exit status.
int runOstrel(int argumentCount, const std::function<ClockReading()>& readClock, FileSystem& files,
              Console& console, const EntryHandlers& handlers = {}, const RunOptions& options = {});

}  // namespace ostrel
