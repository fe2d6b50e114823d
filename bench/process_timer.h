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

/// What the child gets besides its command: variables added to (or replacing those of) this
/// process's environment, "NAME=value" each, and how many CPUs it is pinned to, from CPU 0 on
/// (0: any).
struct ProcessSettings {
  std::vector<std::string> environment;
  int cpus = 0;
};

/// Runs `command` (looked up on PATH) in `folder` with standard output going to
/// `standardOutput`, and waits for it; nullopt when it could not be started.
std::optional<ProcessRun> runProcess(const std::vector<std::string>& command,
                                     const std::filesystem::path& folder,
                                     const std::filesystem::path& standardOutput,
                                     const ProcessSettings& settings = {});

}  // namespace ostrel::bench
