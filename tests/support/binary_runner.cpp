#include "support/binary_runner.h"

#include <cstdlib>
#include <filesystem>

#include "support/temporary_directory.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

// The command, each word quoted and followed by a space, that runs a binary of the target on
// this machine; empty when the machine runs it itself.
#ifndef OSTREL_BINARY_LAUNCHER
#define OSTREL_BINARY_LAUNCHER ""
#endif

namespace ostrel::testing {

std::string shippedBinaryPath() {
  return std::filesystem::path(OSTREL_BINARY_PATH).make_preferred().string();
}

std::string previewBinaryPath() {
  return std::filesystem::path(OSTREL_PREVIEW_PATH).make_preferred().string();
}

BinaryResult runShippedBinary(const std::vector<std::string>& arguments) {
  return runBinary(shippedBinaryPath(), arguments);
}

BinaryResult runBinary(const std::string& binary, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& launcher) {
  // The captured output goes beside the current directory, so that the run does not see it.
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::path captured = here.parent_path() / (here.filename().string() + ".stdout");
  std::filesystem::path capturedErrors =
      here.parent_path() / (here.filename().string() + ".stderr");
  std::string command = OSTREL_BINARY_LAUNCHER;
  for (const std::string& word : launcher)
    command += "\"" + word + "\" ";
  command += "\"" + binary + "\"";
  for (const std::string& argument : arguments)
    command += " \"" + argument + "\"";
  command += " > \"" + captured.string() + "\" 2> \"" + capturedErrors.string() + "\"";
#ifdef _WIN32
  // cmd.exe drops the outer quotes of a command line that begins with one.
  command = "\"" + command + "\"";
#endif
  // libfaketime names its shared memory after the process id, and what a killed process left
  // there fails the next process with that id before the binary starts: that run is made again.
  for (int attempt = 1;; ++attempt) {
    int status = std::system(command.c_str());
#ifndef _WIN32
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    BinaryResult result{readBytes(captured), readBytes(capturedErrors), status};
    std::filesystem::remove(captured);
    std::filesystem::remove(capturedErrors);
    const bool faketimeFailed = result.exitStatus == 1 && result.standardOutput.empty() &&
                                result.standardError.find("shm_open") != std::string::npos;
    if (!faketimeFailed || attempt == 10)
      return result;
  }
}

}  // namespace ostrel::testing
