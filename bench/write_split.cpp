#include "write_split.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace ostrel::bench {
namespace {

namespace fs = std::filesystem;

// With seccomp, strace stops the program only at the calls it traces: those that open, create
// or rename files, and the exec that starts it.
constexpr const char* kTraceOptions[] = {
    "-f", "--seccomp-bpf", "-ttt", "-e",
    "trace=execve,openat,open,creat,rename,renameat,renameat2,linkat,newfstatat,lstat"};

bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The first quoted argument of a traced call.
std::string_view firstPath(std::string_view call) {
  std::size_t open = call.find('"');
  std::size_t close = call.find('"', open + 1);
  return open == std::string_view::npos ? std::string_view()
                                        : call.substr(open + 1, close - open - 1);
}

bool isControlFile(std::string_view path) {
  std::string_view name = path.substr(path.rfind('/') + 1);
  return name == "dates.ctl" || name == "periods.ctl";
}

// The first call that looks at an output file: the writer looks at what each name is before
// it writes or compares it (or, in another program, opens it to write). Not the control
// files, nor the shared memory that libfaketime sets up in /dev/shm, nor a descriptor's own
// status (an empty path).
bool opensOutput(std::string_view call) {
  bool opens = startsWith(call, "openat(") || startsWith(call, "open(");
  bool writes = holds(call, "O_WRONLY") || holds(call, "O_RDWR");
  bool creates = holds(call, "O_CREAT") || holds(call, "O_TMPFILE");
  bool looks = (startsWith(call, "newfstatat(AT_FDCWD, ") || startsWith(call, "lstat(")) &&
               holds(call, "AT_SYMLINK_NOFOLLOW");
  bool wanted = startsWith(call, "creat(") || (opens && writes && creates) || looks;
  std::string_view path = firstPath(call);
  return wanted && !path.empty() && !isControlFile(path) && !startsWith(path, "/dev/shm/");
}

// Lines of `strace -f -ttt`: the process id, the time in seconds, then the call.
std::optional<WriteSplit> splitOfTrace(const fs::path& log) {
  std::ifstream in(log);
  std::optional<double> started, writing, ended;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string processId;
    double seconds = 0;
    fields >> processId >> seconds >> std::ws;
    std::string call;
    std::getline(fields, call);
    if (!started && startsWith(call, "execve("))
      started = seconds;
    if (!writing && opensOutput(call))
      writing = seconds;
    if (startsWith(call, "+++ exited"))
      ended = seconds;
  }
  if (!started || !writing || !ended)
    return std::nullopt;
  return WriteSplit{*writing - *started, *ended - *writing};
}

}  // namespace

TracedSplit traceWriteSplit(const Command& command, const fs::path& log, int expectedStatus) {
  std::vector<std::string> traced = {"strace", "-o", log.string()};
  traced.insert(traced.end(), std::begin(kTraceOptions), std::end(kTraceOptions));
  for (const std::string& variable : command.settings.environment)
    traced.insert(traced.end(), {"-E", variable});
  traced.insert(traced.end(), command.arguments.begin(), command.arguments.end());
  // The settings go to the traced program alone, so that strace keeps the real clock.
  std::optional<ProcessRun> run =
      runProcess(traced, command.folder, command.standardOutput, {{}, command.settings.cpus});
  if (!run)
    return {std::nullopt, "strace cannot be run"};
  expectStatus("the run under strace", *run, expectedStatus);
  std::optional<WriteSplit> split = splitOfTrace(log);
  if (!split)
    return {std::nullopt, "the trace shows no output file opened for writing"};
  return {split, ""};
}

}  // namespace ostrel::bench
