#pragma once

#include <map>
#include <string>

#include "driver/run.h"
#include "support/fake_file_system.h"

namespace ostrel::testing {

/// What a run printed, its exit status, and the files it left.
struct ProgramRun {
  std::string standardOutput;
  std::string standardError;
  int exitStatus;
  Files outputFiles;  // every file but the two control files
};

/// Runs the program with `handlers`, a fixed clock and `files` in memory.
ProgramRun runProgram(const ClockReading& clock, FakeFileSystem& files,
                      const EntryHandlers& handlers = {}, const RunOptions& options = {});
/// The same, starting from these files.
ProgramRun runProgram(const ClockReading& clock, const Files& files,
                      const EntryHandlers& handlers = {}, const RunOptions& options = {});

/// Every file of the current folder and below but the control files, by name, with its bytes.
Files filesHere();

}  // namespace ostrel::testing
