#include "support/binary_runner.h"

#include <cstdlib>
#include <filesystem>

#include "support/temporary_directory.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace ostrel::testing {

BinaryResult runShippedBinary(const std::vector<std::string>& arguments) {
  // The captured output goes beside the current directory, so that the run does not see it.
  std::filesystem::path captured =
      std::filesystem::current_path().parent_path() /
      (std::filesystem::current_path().filename().string() + ".stdout");
  std::string command = "\"" OSTREL_BINARY_PATH "\"";
  for (const std::string& argument : arguments)
    command += " \"" + argument + "\"";
  command += " > \"" + captured.string() + "\"";
#ifdef _WIN32
  // cmd.exe drops the outer quotes of a command line that begins with one.
  command = "\"" + command + "\"";
#endif
  int status = std::system(command.c_str());
#ifndef _WIN32
  status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  BinaryResult result{readBytes(captured), status};
  std::filesystem::remove(captured);
  return result;
}

}  // namespace ostrel::testing
