#pragma once

#include <map>
#include <string>

#include "driver/entry_contract.h"

namespace ostrel::testing {

struct ProgramRun {
  std::string standardOutput;
  int exitStatus;
};

/// Runs the program with its real handlers and a fixed clock in the current directory.
ProgramRun runProgram(const ClockReading& clock);

/// Every file of the current directory but the control files, by name, with its bytes.
std::map<std::string, std::string> outputFiles();

}  // namespace ostrel::testing
