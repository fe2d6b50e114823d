#include "support/program_run.h"

#include <filesystem>

#include "driver/run.h"
#include "entries/countdown_entry.h"
#include "entries/period_entry.h"
#include "support/temporary_directory.h"

namespace ostrel::testing {

ProgramRun runProgram(const ClockReading& clock) {
  StringSink messages;
  int status = runOstrel(
      0, [clock] { return clock; }, {parseCountdownLine, parsePeriodLine}, messages);
  return {messages.written(), status};
}

std::map<std::string, std::string> outputFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (!entry.is_regular_file())
      continue;
    std::string name = entry.path().lexically_relative(".").generic_string();
    if (name == "dates.ctl" || name == "periods.ctl")
      continue;
    files[name] = readBytes(entry.path());
  }
  return files;
}

}  // namespace ostrel::testing
