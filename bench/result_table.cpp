/*
 * Turns measured times and memory into text cells and prints them as one aligned Markdown table.
 * speedRow and memoryRow each judge a run against two limits, a required one and a stricter or
 * equal goal chosen by the caller or fixed here, and return cells in the order of kHeader.
 * printTable receives the finished rows together, because a column's width depends on its longest
 * cell.
 */
#include "result_table.h"

#include <algorithm>
#include <cstdio>

namespace ostrel::bench {
namespace {

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string milliseconds(double seconds) {
  // Below 10 ms a second decimal is kept: 0.00512 s prints as 5.12 ms, 0.0123 s as 12.3 ms.
  return formatted(seconds < 0.01 ? "%.2f ms" : "%.1f ms", seconds * 1e3);
}

std::string mebibytes(double kib) {
  return formatted("%.1f MiB", kib / 1024);
}

// Compares the unrounded value, and equality counts as met. A ratio of 1.504 is shown as 1.50 yet
// misses a limit of 1.5.
std::string verdict(std::string target, double value, double limit) {
  return target + (value <= limit ? ", met" : ", missed");
}

std::string memoryTarget(double times, std::uintmax_t inputBytes, long peakKib) {
  // Worked out in KiB, the unit of the peak: 50331648 input bytes times 2 is 98304 KiB, plus 16384
  // makes 114688, shown as 112.0 MiB.
  double limitKib = times * static_cast<double>(inputBytes) / 1024 + 16 * 1024;
  std::string target = formatted("%.0f x input + 16 MiB = ", times) + mebibytes(limitKib);
  return verdict(target, static_cast<double>(peakKib), limitKib);
}

// The order here must match the cells built by speedRow and memoryRow, which are matched to it by
// position alone.
const TableRow kHeader = {"workload",   "ostrel median", "floor median", "ratio",
                          "must reach", "aim",           "peak RSS"};

void printLine(const TableRow& cells, const std::vector<std::size_t>& widths) {
  for (std::size_t column = 0; column < cells.size(); ++column)
    std::printf("| %-*s ", static_cast<int>(widths[column]), cells[column].c_str());
  std::printf("|\n");
}

}  // namespace

TableRow speedRow(const std::string& workload, const Timings& timings, double mustReach,
                  double aim) {
  double ratio = timings.ostrelSeconds / timings.floorSeconds;
  return {workload,
          milliseconds(timings.ostrelSeconds),
          milliseconds(timings.floorSeconds),
          formatted("%.2f", ratio),
          verdict(formatted("%g", mustReach), ratio, mustReach),
          verdict(formatted("%g", aim), ratio, aim),
          mebibytes(static_cast<double>(timings.peakResidentKib))};
}

TableRow memoryRow(const std::string& workload, const Timings& timings, std::uintmax_t inputBytes,
                   bool withTimes) {
  double ratio = timings.ostrelSeconds / timings.floorSeconds;
  // Dashes stand in for the times so that the row keeps its seven cells and the later ones stay in
  // their columns.
  return {workload,
          withTimes ? milliseconds(timings.ostrelSeconds) : "-",
          withTimes ? milliseconds(timings.floorSeconds) : "-",
          withTimes ? formatted("%.2f", ratio) : "-",
          memoryTarget(2, inputBytes, timings.peakResidentKib),
          memoryTarget(1, inputBytes, timings.peakResidentKib),
          mebibytes(static_cast<double>(timings.peakResidentKib))};
}

void printTable(const std::vector<TableRow>& rows) {
  std::vector<std::size_t> widths(kHeader.size(), 3);
  for (const TableRow& row : rows)
    for (std::size_t column = 0; column < row.size(); ++column)
      widths[column] = std::max({widths[column], row[column].size(), kHeader[column].size()});
  printLine(kHeader, widths);
  std::string rule;
  // The extra 2 covers the space printLine puts on each side of a cell.
  for (std::size_t width : widths)
    rule.append("|").append(width + 2, '-');
  std::printf("%s|\n", rule.c_str());
  for (const TableRow& row : rows)
    printLine(row, widths);
}

}  // namespace ostrel::bench
