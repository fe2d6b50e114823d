/*
 * Runs commands, checks their outcome and records what they left on disk, ending the whole bench
 * at the first mismatch. A caller starts a command through mustRun, hands the result to
 * expectStatus, then compares the output folder by count or by snapshot. Snapshots and counts skip
 * the same control files, so their totals agree for an unchanged folder. Failures all go through
 * fail, so callers need no error paths.
 */
#include "bench_support.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace ostrel::bench {
namespace {

namespace fs = std::filesystem;

bool isControlFile(const fs::path& path) {
  return path.filename() == "dates.ctl" || path.filename() == "periods.ctl";
}

std::size_t hashOfFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::hash<std::string_view>()(bytes);
}

}  // namespace

// Leaves through std::exit so that atexit handlers still run, among them the workload bench's
// removal of its temporary folder.
void fail(const std::string& why) {
  std::fflush(stdout);
  std::fprintf(stderr, "ostrel_workload_bench: %s\n", why.c_str());
  std::exit(1);
}

// Sorts its own copy. Needs at least one value; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

ProcessRun mustRun(const Command& command) {
  std::optional<ProcessRun> run =
      runProcess(command.arguments, command.folder, command.standardOutput, command.settings);
  if (!run)
    fail("cannot run " + command.arguments[0] + " in " + command.folder.string());
  return *run;
}

void expectStatus(const std::string& what, const ProcessRun& run, int expected) {
  if (run.exitStatus != expected)
    fail(what + ": exit status " + std::to_string(run.exitStatus) + ", expected " +
         std::to_string(expected));
}

void expectCount(const std::string& what, std::size_t found, std::size_t expected) {
  if (found != expected)
    fail(what + ": " + std::to_string(found) + " files, expected " + std::to_string(expected));
}

Snapshot takeSnapshot(const fs::path& folder) {
  Snapshot snapshot;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && !isControlFile(entry.path()))
      snapshot.emplace_back(std::hash<std::string>()(entry.path().string()),
                            hashOfFile(entry.path()));
  // Directory iteration has no fixed order; sorting lets two snapshots of the same folder be
  // compared pair by pair.
  std::sort(snapshot.begin(), snapshot.end());
  malloc_trim(0);  // hand the file buffers back before the next fork
  return snapshot;
}

bool everyFileChanged(const Snapshot& before, const Snapshot& after) {
  auto changed = [](const auto& one, const auto& other) {
    return one.first == other.first && one.second != other.second;
  };
  // The sizes must be compared first, since std::equal reads as many pairs from `after` as
  // `before` holds.
  return before.size() == after.size() &&
         std::equal(before.begin(), before.end(), after.begin(), changed);
}

std::size_t countOutputs(const fs::path& folder) {
  std::size_t count = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    count += entry.is_regular_file() && !isControlFile(entry.path()) ? 1 : 0;
  return count;
}

std::string groupDigits(std::uintmax_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    // A comma goes where a multiple of three digits remains: 1234567 gets one at 1 and 4, giving
    // 1,234,567.
    if (at > 0 && (digits.size() - at) % 3 == 0)
      grouped.push_back(',');
    grouped.push_back(digits[at]);
  }
  return grouped;
}

}  // namespace ostrel::bench
