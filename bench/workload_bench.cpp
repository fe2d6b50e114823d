// Times the real ostrel binary on generated workloads against a floor: a plain command that
// moves the same bytes, timed in the same run on the same files. Prints one table.
//
//   ostrel_workload_bench OSTREL_BINARY EXAMPLES_FOLDER FAKETIME_LIBRARY [RUNS]

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "result_table.h"
#include "workload_files.h"
#include "write_split.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel::bench;

// Ostrel reads the local clock and has no setting for it, so runs that need a known day get
// libfaketime preloaded with one of these. On each of them the same four of the eight period
// shapes hold (the year, the month, the billing month, the school year), as on most days of
// the year; the countdown dates lie before 2021 or after 2030, so every run refuses the same
// lines.
constexpr const char* kSteadyDate = "@2027-11-10 10:00:00";
constexpr std::array<const char*, 12> kChangingDates = {
    "@2027-04-06 10:00:00", "@2027-05-12 10:00:00", "@2027-09-14 10:00:00", "@2027-10-04 10:00:00",
    "@2027-12-08 10:00:00", "@2028-04-19 10:00:00", "@2028-05-03 10:00:00", "@2028-10-20 10:00:00",
    "@2028-11-09 10:00:00", "@2029-09-05 10:00:00", "@2029-12-15 10:00:00", "@2030-11-02 10:00:00",
};

constexpr int kRefusalsInBoth = 2 | 4;  // the exit status when both files have refused lines
constexpr std::size_t kW1Files = 1000;
constexpr std::size_t kW2Files = 20000;
constexpr std::uintmax_t kLargeBytesPerFile = 100'000'000;
constexpr std::uint32_t kLargeFiles = 4000;
constexpr int kAllCpus = 0;  // a count of CPUs to pin to, from CPU 0 on; 0 leaves all
// The floor of W2: one file per line of dates.ctl, run in the folder "out" next to it.
const std::vector<std::string> kSplit = {"split", "-l", "1", "-a", "5", "../dates.ctl"};

struct Bench {
  std::string ostrel;
  fs::path examples;
  std::string fakeTimeLibrary;
  int runs;
  fs::path top;  // the temporary folder that holds every workload
};

fs::path temporaryTop;  // removed at exit, also when the bench fails

void removeTemporaryTop() {
  if (!temporaryTop.empty())
    fs::remove_all(temporaryTop);
}

ProcessSettings clockAt(const Bench& bench, const char* date, int cpus) {
  return {{"LD_PRELOAD=" + bench.fakeTimeLibrary, std::string("FAKETIME=") + date, "NO_FAKE_STAT=1",
           "FAKETIME_DONT_FAKE_MONOTONIC=1"},
          cpus};
}

// A command with the real clock and nothing added to its environment.
Command plainCommand(std::vector<std::string> arguments, const fs::path& folder,
                     const fs::path& output = "/dev/null", int cpus = kAllCpus) {
  return {std::move(arguments), folder, output, {{}, cpus}};
}

Command ostrelAt(const Bench& bench, const fs::path& folder, const char* date, int cpus) {
  return {{bench.ostrel}, folder, "/dev/null", clockAt(bench, date, cpus)};
}

// One run of ostrel or of the floor, prepared and checked outside the time it returns; run 0
// is the warm-up.
using Step = std::function<ProcessRun(int run)>;

// Every run starts with nothing left to write back from the runs before, as an hourly run
// finds the disk; otherwise one run would pay for another's files.
ProcessRun afterSync(const Step& step, int run) {
  sync();
  return step(run);
}

// A warm-up pair, then `runs` pairs of ostrel and the floor, one after the other, so that both
// see the same state of the machine.
Timings timePairs(int runs, const Step& ostrel, const Step& floor) {
  afterSync(ostrel, 0);
  afterSync(floor, 0);
  std::vector<double> ostrelTimes;
  std::vector<double> floorTimes;
  long peak = 0;
  for (int run = 1; run <= runs; ++run) {
    ProcessRun timed = afterSync(ostrel, run);
    ostrelTimes.push_back(timed.seconds);
    peak = std::max(peak, timed.peakResidentKib);
    floorTimes.push_back(afterSync(floor, run).seconds);
  }
  return {median(ostrelTimes), median(floorTimes), peak};
}

Step floorStep(const std::string& row, const Command& command) {
  return [row, command](int) {
    ProcessRun run = mustRun(command);
    expectStatus(row + ", floor", run, 0);
    return run;
  };
}

// After each run the files are compared with those of the run before: a rewrite (after the
// warm-up) must leave every one as it was, a run on another day must change every one (the
// warm-up too, where the files were there before it).
void checkFiles(const std::string& row, bool changing, int run, Snapshot& last,
                std::size_t expectedFiles, const fs::path& folder) {
  Snapshot now = takeSnapshot(folder);
  expectCount(row, now.size(), expectedFiles);
  if (changing && !last.empty() && !everyFileChanged(last, now))
    fail(row + ": a run on another day left some file as it was; is the clock moved?");
  if (!changing && run > 0 && now != last)
    fail(row + ": a run changed the files that should have held its text already");
  last = std::move(now);
}

std::size_t changingRuns = 0;  // over all rows, so that no two changing runs in a row share a day

// The day of the next run: always the same for a rewrite; for a changing run, the next of the
// list.
const char* nextDate(bool changing) {
  return changing ? kChangingDates[changingRuns++ % kChangingDates.size()] : kSteadyDate;
}

Timings w1Row(const Bench& bench, const std::string& row, bool changing, int cpus) {
  std::fprintf(stderr, "timing %s\n", row.c_str());
  const fs::path folder = bench.top / "w1";
  Snapshot last = takeSnapshot(folder);
  Step ostrel = [&](int run) {
    ProcessRun result = mustRun(ostrelAt(bench, folder, nextDate(changing), cpus));
    expectStatus(row, result, kRefusalsInBoth);
    checkFiles(row, changing, run, last, kW1Files, folder);
    return result;
  };
  Command floor =
      plainCommand({"cat", "dates.ctl", "periods.ctl"}, folder, bench.top / "w1-floor.txt", cpus);
  return timePairs(bench.runs, ostrel, floorStep(row, floor));
}

// A new folder holding links to the control files of `source` and an empty folder "out".
fs::path freshFolder(const fs::path& source, const fs::path& folder) {
  fs::create_directories(folder / "out");
  for (const char* name : {"dates.ctl", "periods.ctl"})
    fs::create_hard_link(source / name, folder / name);
  return folder;
}

// Every run in new folders, made before it and removed only once all runs are done.
Timings w2Create(const Bench& bench) {
  const std::string row = "W2 create";
  std::fprintf(stderr, "timing %s\n", row.c_str());
  const fs::path source = bench.top / "w2";
  const fs::path runs = bench.top / "w2-create";
  Step ostrel = [&](int run) {
    fs::path folder = freshFolder(source, runs / ("ostrel-" + std::to_string(run)));
    ProcessRun result = mustRun(ostrelAt(bench, folder, kSteadyDate, kAllCpus));
    expectStatus(row, result, 0);
    expectCount(row, countOutputs(folder), kW2Files);
    return result;
  };
  Step floor = [&](int run) {
    fs::path folder = freshFolder(source, runs / ("floor-" + std::to_string(run)));
    return floorStep(row, plainCommand(kSplit, folder / "out"))(run);
  };
  Timings timings = timePairs(bench.runs, ostrel, floor);
  fs::remove_all(runs);
  return timings;
}

// The warm-up runs write the files; the timed runs write the same bytes over them, or, when
// `changing`, the text of another day, so that every file changes. The floor rewrites the
// files of its own earlier split either way.
Timings w2Row(const Bench& bench, const std::string& row, bool changing) {
  std::fprintf(stderr, "timing %s\n", row.c_str());
  const std::string name = changing ? "w2-changing" : "w2-rewrite";
  const fs::path folder = freshFolder(bench.top / "w2", bench.top / name);
  const fs::path floorFolder = freshFolder(bench.top / "w2", bench.top / (name + "-floor"));
  Snapshot last;
  Step ostrel = [&](int run) {
    ProcessRun result = mustRun(ostrelAt(bench, folder, nextDate(changing), kAllCpus));
    expectStatus(row, result, 0);
    checkFiles(row, changing, run, last, kW2Files, folder);
    return result;
  };
  Command floor = plainCommand(kSplit, floorFolder / "out");
  return timePairs(bench.runs, ostrel, floorStep(row, floor));
}

// On the real clock, as a user runs it, over the files of the run before.
Timings w3Row(const Bench& bench) {
  const std::string row = "W3";
  std::fprintf(stderr, "timing %s\n", row.c_str());
  const fs::path folder = bench.top / "w3";
  int warmUpStatus = 0;
  Step ostrel = [&](int run) {
    ProcessRun result = mustRun(plainCommand({bench.ostrel}, folder));
    if (run == 0)
      warmUpStatus = result.exitStatus;
    expectStatus(row, result, warmUpStatus);
    return result;
  };
  Command floor =
      plainCommand({"cat", "dates.ctl", "periods.ctl"}, folder, bench.top / "w3-floor.txt");
  return timePairs(bench.runs, ostrel, floorStep(row, floor));
}

// Two runs only: this row is about memory. The files are made here and removed after.
Timings largeRow(const Bench& bench, std::uintmax_t& inputBytes) {
  const std::string row = "200 MB input";
  std::fprintf(stderr, "timing %s\n", row.c_str());
  const fs::path folder = bench.top / "large";
  fs::create_directory(folder);
  writeLargeTypical(folder, kLargeBytesPerFile, kLargeFiles);
  inputBytes = controlFileBytes(folder);
  Step ostrel = [&](int) {
    ProcessRun result = mustRun(ostrelAt(bench, folder, kSteadyDate, kAllCpus));
    expectStatus(row, result, kRefusalsInBoth);
    expectCount(row, countOutputs(folder), kLargeFiles);
    return result;
  };
  Command floor =
      plainCommand({"cat", "dates.ctl", "periods.ctl"}, folder, bench.top / "large-floor.txt");
  Timings timings = timePairs(1, ostrel, floorStep(row, floor));
  fs::remove_all(folder);
  fs::remove(bench.top / "large-floor.txt");
  return timings;
}

// The median split of three traced rewrites of W1 (the files already hold their text).
TracedSplit w1Split(const Bench& bench) {
  std::fprintf(stderr, "tracing W1 rewrite\n");
  const fs::path folder = bench.top / "w1";
  expectStatus("W1 before tracing", mustRun(ostrelAt(bench, folder, kSteadyDate, kAllCpus)),
               kRefusalsInBoth);
  std::vector<double> reading;
  std::vector<double> writing;
  for (int run = 0; run < 3; ++run) {
    sync();
    TracedSplit traced = traceWriteSplit(ostrelAt(bench, folder, kSteadyDate, kAllCpus),
                                         bench.top / "trace.log", kRefusalsInBoth);
    if (!traced.split)
      return traced;
    reading.push_back(traced.split->readingSeconds);
    writing.push_back(traced.split->writingSeconds);
  }
  return {WriteSplit{median(reading), median(writing)}, ""};
}

void printSplit(const TracedSplit& traced, double untracedSeconds) {
  std::printf(
      "\nW1 rewrite, where the time goes (approximate: strace stops the program at each"
      " traced call;\nmedian of 3 runs under strace):\n");
  if (!traced.split) {
    std::printf("  reading and handling  n/a\n  writing               n/a  (%s)\n",
                traced.missing.c_str());
    return;
  }
  const WriteSplit& split = *traced.split;
  std::printf("  reading and handling  %7.1f ms  from exec to the first look at an output file\n",
              split.readingSeconds * 1e3);
  std::printf("  writing               %7.1f ms  from there to the exit\n",
              split.writingSeconds * 1e3);
  std::printf("  in all                %7.1f ms  (%.1f ms untraced)\n",
              (split.readingSeconds + split.writingSeconds) * 1e3, untracedSeconds * 1e3);
}

void makeWorkloadFolders(const Bench& bench) {
  for (const char* name : {"w1", "w2", "w3"})
    fs::create_directory(bench.top / name);
  writeTypicalAtScale(bench.top / "w1");
  writeOneFilePerEntry(bench.top / "w2");
  copyExamples(bench.examples, bench.top / "w3");
}

void printInputs(const Bench& bench, std::uintmax_t largeBytes) {
  std::printf("\nInput (both control files): W1 %s bytes, W2 %s, W3 %s, 200 MB input %s.\n",
              groupDigits(controlFileBytes(bench.top / "w1")).c_str(),
              groupDigits(controlFileBytes(bench.top / "w2")).c_str(),
              groupDigits(controlFileBytes(bench.top / "w3")).c_str(),
              groupDigits(largeBytes).c_str());
}

void runBench(const Bench& bench) {
  makeWorkloadFolders(bench);
  std::printf("Median of %d runs after a warm-up run; ostrel and its floor take turns.\n",
              bench.runs);
  std::fflush(stdout);
  Timings w1Rewrite = w1Row(bench, "W1 rewrite", false, kAllCpus);
  std::vector<TableRow> rows = {speedRow("W1 rewrite", w1Rewrite, 1.5, 1.3)};
  rows.push_back(speedRow("W1 changing", w1Row(bench, "W1 changing", true, kAllCpus), 2.5, 1.8));
  rows.push_back(speedRow("W1 rewrite, 1 CPU", w1Row(bench, "W1 rewrite, 1 CPU", false, 1), 8, 5));
  rows.push_back(
      speedRow("W1 changing, 1 CPU", w1Row(bench, "W1 changing, 1 CPU", true, 1), 5, 3.5));
  rows.push_back(
      speedRow("W1 changing, 2 CPUs", w1Row(bench, "W1 changing, 2 CPUs", true, 2), 4, 2.5));
  TracedSplit split = w1Split(bench);
  rows.push_back(speedRow("W2 create", w2Create(bench), 0.5, 0.4));
  rows.push_back(speedRow("W2 rewrite", w2Row(bench, "W2 rewrite", false), 1, 0.7));
  rows.push_back(speedRow("W2 changing", w2Row(bench, "W2 changing", true), 0.4, 0.3));
  rows.push_back(speedRow("W3", w3Row(bench), 1.5, 1.1));
  rows.push_back(memoryRow("W1 peak RSS", w1Rewrite, controlFileBytes(bench.top / "w1"), false));
  std::uintmax_t largeBytes = 0;
  Timings large = largeRow(bench, largeBytes);
  rows.push_back(memoryRow("200 MB input, peak RSS", large, largeBytes, true));
  printTable(rows);
  printInputs(bench, largeBytes);
  printSplit(split, w1Rewrite.ostrelSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5)
    fail("usage: ostrel_workload_bench OSTREL_BINARY EXAMPLES_FOLDER FAKETIME_LIBRARY [RUNS]");
  Bench bench{fs::absolute(argv[1]).string(),
              fs::absolute(argv[2]),
              fs::absolute(argv[3]).string(),
              argc == 5 ? std::atoi(argv[4]) : 7,
              {}};
  if (bench.runs < 1)
    fail("RUNS must be at least 1");
  if (!fs::exists(bench.fakeTimeLibrary))
    fail("no libfaketime at " + bench.fakeTimeLibrary);
  std::string pattern = (fs::temp_directory_path() / "ostrel-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    fail("cannot make a temporary folder");
  temporaryTop = bench.top = pattern;
  std::atexit(removeTemporaryTop);
  runBench(bench);
  return 0;
}
