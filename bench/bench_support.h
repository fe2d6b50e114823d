#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "process_timer.h"

namespace ostrel::bench {

/// Ends the bench with `why` on standard error and exit status 1.
[[noreturn]] void fail(const std::string& why);

double median(std::vector<double> values);

struct Command {
  std::vector<std::string> arguments;
  std::filesystem::path folder;
  std::filesystem::path standardOutput = "/dev/null";
  ProcessSettings settings;
};

/// Runs `command` and waits for it; fails the bench when it cannot be started.
ProcessRun mustRun(const Command& command);
/// Fails the bench unless `run` exited with `expected`; `what` names the run.
void expectStatus(const std::string& what, const ProcessRun& run, int expected);
/// Fails the bench unless `found` is `expected`; `what` names the files.
void expectCount(const std::string& what, std::size_t found, std::size_t expected);

/// For every file under a folder but the control files, a hash of its path and one of its
/// bytes, in the order of the first. Kept small: wait4 counts the bench's own resident set,
/// which the child holds until its exec, in the child's peak.
using Snapshot = std::vector<std::pair<std::size_t, std::size_t>>;
Snapshot takeSnapshot(const std::filesystem::path& folder);
/// True when both hold the same files and none of them has the same bytes in both.
bool everyFileChanged(const Snapshot& before, const Snapshot& after);
/// The files under `folder`, the control files left out.
std::size_t countOutputs(const std::filesystem::path& folder);

/// "48,089,376" for 48089376.
std::string groupDigits(std::uintmax_t number);

}  // namespace ostrel::bench
