#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::bench {

struct ProcessRun {
  double seconds;        // wall-clock time from fork to reaping
  long peakResidentKib;  // the child's peak resident set, as wait4 reports it
  int exitStatus;        // -1 when it did not exit normally
};

/// Runs `command` (looked up on PATH) in `folder` with standard output going to
/// `standardOutput`, and waits for it; nullopt when it could not be started.
std::optional<ProcessRun> runProcess(const std::vector<std::string>& command,
                                     const std::filesystem::path& folder,
                                     const std::filesystem::path& standardOutput);

}  // namespace ostrel::bench
