#include "process_timer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace ostrel::bench {
namespace {

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void execInFolder(char* const* arguments, const char* folder, const char* output) {
  int descriptor = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (chdir(folder) != 0 || descriptor < 0 || dup2(descriptor, STDOUT_FILENO) < 0)
    _exit(127);
  close(descriptor);
  execvp(arguments[0], arguments);
  _exit(127);
}

}  // namespace

std::optional<ProcessRun> runProcess(const std::vector<std::string>& command,
                                     const std::filesystem::path& folder,
                                     const std::filesystem::path& standardOutput) {
  std::vector<char*> arguments;
  for (const std::string& argument : command)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  const std::string folderText = folder.string();
  const std::string outputText = standardOutput.string();

  auto started = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child < 0)
    return std::nullopt;
  if (child == 0)
    execInFolder(arguments.data(), folderText.c_str(), outputText.c_str());
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child)
    return std::nullopt;
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    return std::nullopt;
  return ProcessRun{elapsed.count(), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace ostrel::bench
