#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::bench {

/// The medians of one workload: ostrel's, its floor's, and ostrel's largest peak resident set.
struct Timings {
  double ostrelSeconds;
  double floorSeconds;
  long peakResidentKib;
};

using TableRow = std::vector<std::string>;

/// workload, ostrel and floor medians, their ratio, the ratio to reach and the one aimed at
/// (each with met or missed), and the peak RSS.
TableRow speedRow(const std::string& workload, const Timings& timings, double mustReach,
                  double aim);
/// The peak RSS against 2 x input + 16 MiB (to reach) and 1 x input + 16 MiB (aimed at);
/// `timings` gives the other columns, or none when `withTimes` is false.
TableRow memoryRow(const std::string& workload, const Timings& timings, std::uintmax_t inputBytes,
                   bool withTimes);

/// The rows as a Markdown table with padded columns, under the column names.
void printTable(const std::vector<TableRow>& rows);

}  // namespace ostrel::bench
