#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "bench_support.h"

namespace ostrel::bench {

/// One run's time cut where the first output file is opened for writing, read off a trace of
/// the run by strace: from the program's exec to there, and from there to its exit.
struct WriteSplit {
  double readingSeconds;
  double writingSeconds;
};

/// What came of tracing: the split, or why there is none.
struct TracedSplit {
  std::optional<WriteSplit> split;
  std::string missing;  // why there is no split
};

/// Runs `command` under strace, its environment settings given to the program alone, writes
/// the trace to `log` and reads the split off the trace. No split when strace cannot be run or
/// the trace shows no output file opened for writing. Fails the bench when the run's exit
/// status is not `expectedStatus`.
TracedSplit traceWriteSplit(const Command& command, const std::filesystem::path& log,
                            int expectedStatus);

}  // namespace ostrel::bench
