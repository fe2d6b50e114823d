#include "process_timer.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

extern char** environ;

namespace ostrel::bench {
namespace {

// This process's environment with `added` put in, each replacing a variable of its name.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& added) {
  std::vector<std::string> merged = added;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string_view text = *variable;
    std::string_view name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& addition : added)
      replaced = replaced || std::string_view(addition).substr(0, name.size()) == name;
    if (!replaced)
      merged.emplace_back(text);
  }
  return merged;
}

std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts)
    pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// In the child: only async-signal-safe calls (and sched_setaffinity, a plain system call)
// until exec. Pinning here, as `taskset -c` does, keeps taskset's own start out of the time.
[[noreturn]] void execInFolder(char* const* arguments, char* const* environment, const char* folder,
                               const char* output, int cpuCount) {
  int descriptor = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (chdir(folder) != 0 || descriptor < 0 || dup2(descriptor, STDOUT_FILENO) < 0)
    _exit(127);
  close(descriptor);
  // The reasons the program gives for refused lines are not part of what is timed on screen.
  int nowhere = open("/dev/null", O_WRONLY);
  if (nowhere < 0 || dup2(nowhere, STDERR_FILENO) < 0)
    _exit(127);
  close(nowhere);
  if (cpuCount > 0) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    for (int cpu = 0; cpu < cpuCount; ++cpu)
      CPU_SET(cpu, &cpus);
    if (sched_setaffinity(0, sizeof cpus, &cpus) != 0)
      _exit(127);
  }
  execvpe(arguments[0], arguments, environment);
  _exit(127);
}

}  // namespace

std::optional<ProcessRun> runProcess(const std::vector<std::string>& command,
                                     const std::filesystem::path& folder,
                                     const std::filesystem::path& standardOutput,
                                     const ProcessSettings& settings) {
  const std::vector<std::string> environmentTexts = mergedEnvironment(settings.environment);
  std::vector<char*> arguments = pointersTo(command);
  std::vector<char*> environment = pointersTo(environmentTexts);
  const std::string folderText = folder.string();
  const std::string outputText = standardOutput.string();

  auto started = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child < 0)
    return std::nullopt;
  if (child == 0)
    execInFolder(arguments.data(), environment.data(), folderText.c_str(), outputText.c_str(),
                 settings.cpus);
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
