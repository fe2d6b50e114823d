// Times the real ostrel binary on generated workloads against a floor: a plain command that
// moves the same bytes, timed in the same run on the same files. Prints one line per workload.
//
//   ostrel_workload_bench OSTREL_BINARY EXAMPLES_FOLDER [RUNS]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "process_timer.h"
#include "workload_files.h"

namespace {

namespace fs = std::filesystem;
using ostrel::bench::ProcessRun;

struct Workload {
  const char* name;
  std::function<void(const fs::path&)> writeControlFiles;
  std::vector<std::string> floorCommand;
  const char* floorSubfolder;  // where the floor runs, inside the workload's folder
  const char* floorOutput;     // its standard output, relative to the workload's folder
  double targetRatio;
  std::size_t expectedFiles;  // files a run of ostrel leaves; 0 when it depends on the date
  bool memoryTarget;          // peak RSS at most twice the control bytes + 16 MiB
};

// Back to the state before any run: the control files and an empty folder "out".
void removeOutputs(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    fs::path name = entry.path().filename();
    if (name != "dates.ctl" && name != "periods.ctl")
      fs::remove_all(entry.path());
  }
  fs::create_directory(folder / "out");
}

std::size_t countOutputs(const fs::path& folder) {
  std::size_t count = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    count += entry.is_regular_file() ? 1 : 0;
  return count - 2;  // the control files
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "ostrel_workload_bench: %s\n", why.c_str());
  std::exit(1);
}

ProcessRun runClean(const std::vector<std::string>& command, const fs::path& workloadFolder,
                    const fs::path& runFolder, const fs::path& output) {
  removeOutputs(workloadFolder);
  std::optional<ProcessRun> run = ostrel::bench::runProcess(command, runFolder, output);
  if (!run)
    fail("cannot run " + command[0]);
  return *run;
}

struct Figures {
  double ostrelSeconds;
  double floorSeconds;
  long peakResidentKib;
  std::uintmax_t controlBytes;
};

// A warm-up pair, then `runs` pairs of ostrel and the floor, one after the other, so that both
// see the same state of the machine.
Figures measure(const Workload& workload, const std::string& binary, const fs::path& folder,
                int runs) {
  const std::vector<std::string> ostrel = {binary};
  const fs::path floorFolder = folder / workload.floorSubfolder;
  const fs::path floorOutput = folder / workload.floorOutput;
  ProcessRun first = runClean(ostrel, folder, folder, "/dev/null");
  if (workload.expectedFiles != 0 && countOutputs(folder) != workload.expectedFiles)
    fail(std::string(workload.name) + ": ostrel did not write every file");
  runClean(workload.floorCommand, folder, floorFolder, floorOutput);
  std::vector<double> ostrelTimes;
  std::vector<double> floorTimes;
  long peak = 0;
  for (int run = 0; run < runs; ++run) {
    ProcessRun timed = runClean(ostrel, folder, folder, "/dev/null");
    if (timed.exitStatus != first.exitStatus)
      fail(std::string(workload.name) + ": the exit status changed between runs");
    ostrelTimes.push_back(timed.seconds);
    peak = std::max(peak, timed.peakResidentKib);
    floorTimes.push_back(runClean(workload.floorCommand, folder, floorFolder, floorOutput).seconds);
  }
  removeOutputs(folder);
  return {median(ostrelTimes), median(floorTimes), peak, ostrel::bench::controlFileBytes(folder)};
}

void printFigures(const Workload& workload, const Figures& figures) {
  double ratio = figures.ostrelSeconds / figures.floorSeconds;
  std::printf("%-22s %10.2f %10.2f %8.2f %4.0f %-6s %12.1f %14ju\n", workload.name,
              figures.ostrelSeconds * 1e3, figures.floorSeconds * 1e3, ratio, workload.targetRatio,
              ratio <= workload.targetRatio ? "met" : "missed", figures.peakResidentKib / 1024.0,
              figures.controlBytes);
}

void printMemoryCheck(const Workload& workload, const Figures& figures) {
  double limitMib = 2.0 * static_cast<double>(figures.controlBytes) / (1024 * 1024) + 16;
  double peakMib = figures.peakResidentKib / 1024.0;
  std::printf("%s memory: peak RSS %.1f MiB, limit 2 x control bytes + 16 MiB = %.1f MiB: %s\n",
              workload.name, peakMib, limitMib, peakMib <= limitMib ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4)
    fail("usage: ostrel_workload_bench OSTREL_BINARY EXAMPLES_FOLDER [RUNS]");
  const std::string binary = fs::absolute(argv[1]).string();
  const fs::path examples = fs::absolute(argv[2]);
  const int runs = argc == 4 ? std::atoi(argv[3]) : 7;
  if (runs < 1)
    fail("RUNS must be at least 1");
  const std::vector<Workload> workloads = {
      {"W1 typical at scale",
       ostrel::bench::writeTypicalAtScale,
       {"cat", "dates.ctl", "periods.ctl"},
       "",
       "floor.txt",
       10,
       1000,
       true},
      {"W2 one file per entry",
       ostrel::bench::writeOneFilePerEntry,
       {"split", "-l", "1", "-a", "5", "../dates.ctl"},
       "out",
       "/dev/null",
       2,
       20000,
       false},
      {"W3 everyday run",
       [&](const fs::path& folder) { ostrel::bench::copyExamples(examples, folder); },
       {"cat", "dates.ctl", "periods.ctl"},
       "",
       "floor.txt",
       2,
       0,
       false},
  };
  std::string pattern = (fs::temp_directory_path() / "ostrel-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    fail("cannot make a temporary folder");
  const fs::path top = pattern;
  std::printf("Median of %d runs after a warm-up run; the floor is timed in the same runs.\n",
              runs);
  std::printf("%-22s %10s %10s %8s %11s %12s %14s\n", "workload", "ostrel ms", "floor ms", "ratio",
              "target", "peak RSS MiB", "control bytes");
  for (const Workload& workload : workloads) {
    const fs::path folder = top / std::string(workload.name).substr(0, 2);
    fs::create_directory(folder);
    workload.writeControlFiles(folder);
    Figures figures = measure(workload, binary, folder, runs);
    printFigures(workload, figures);
    if (workload.memoryTarget)
      printMemoryCheck(workload, figures);
    std::fflush(stdout);
  }
  fs::remove_all(top);
  return 0;
}
