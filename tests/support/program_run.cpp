/*
 * Runs the program against files in memory and gathers what it printed, its status and the files
 * it left, or gathers the files of a real folder in the same form. Both ways leave out the two
 * control files and name the rest alike, so their results can be compared directly. The files
 * include those that the run did not touch.
 */
#include "support/program_run.h"

#include <filesystem>

#include "support/string_sink.h"
#include "support/temporary_directory.h"

namespace ostrel::testing {
namespace {

// Compares the whole name, so "sub/dates.ctl" counts as an output.
bool isControlFile(const std::string& name) {
  return name == "dates.ctl" || name == "periods.ctl";
}

}  // namespace

ProgramRun runProgram(const ClockReading& clock, FakeFileSystem& files,
                      const EntryHandlers& handlers, const RunOptions& options) {
  StringSink messages(kMessageLineEnd);
  StringSink reasons(kReasonLineEnd);
  Console console(messages, reasons);
  int status = runOstrel(
      0, [clock] { return clock; }, files, console, handlers, options);
  ProgramRun run{messages.written(), reasons.written(), status, {}};
  for (const auto& [name, bytes] : files.files()) {
    if (!isControlFile(name))
      run.outputFiles[name] = bytes;
  }
  return run;
}

ProgramRun runProgram(const ClockReading& clock, const Files& files, const EntryHandlers& handlers,
                      const RunOptions& options) {
  FakeFileSystem fake(files);
  return runProgram(clock, fake, handlers, options);
}

Files filesHere() {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    if (!entry.is_regular_file())
      continue;
    // Turns "./sub/c.txt" into "sub/c.txt", the way FakeFileSystem keys its files.
    std::string name = entry.path().lexically_relative(".").generic_string();
    if (!isControlFile(name))
      files[name] = readBytes(entry.path());
  }
  return files;
}

}  // namespace ostrel::testing
