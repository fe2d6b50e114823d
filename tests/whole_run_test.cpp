// Both control files in one run: shared names, refusals in both, files that must keep their bytes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/banner.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

using testing::Files;
using testing::runProgram;

// Runs both control files against one set of existing files on 25 December 2024. It checks that a
// refused line does not stop the lines after it, and that output files are replaced only when a
// line writes to them.
TEST(WholeRun, BothControlFilesTogether) {
  Files files;
  files["dates.ctl"] =
      "; countdowns\r\n"
      "\"New year in %DREMAIN days\",1/1/2025,shared.txt\r\n"
      "\"%DREMAIN left\",1/1/2020,shared.txt\r\n"  // refused: the date has passed
      "\"Since %DPAST\",1/12/2024,B.txt\r\n"
      "\"again\",1/1/2025,shared.txt\n";
  // 25 December is day 360 of the 366 in 2024, and 360 / 366 gives the expected 98.36%.
  files["periods.ctl"] =
      "\"Year %PERCENTS%\" \"-#\",20,1/1/0,31/12/0,shared.txt\r\n"
      "\"Summer %PERCENTS%\" \"-#\",20,1/6/0,31/8/0,keep.txt\r\n"  // not today
      "\"broken\" \"-#\",x,1/1/0,31/12/0,keep.txt\r\n"             // refused
      "\"\" \"-#\",20,1/1/0,31/12/0,emptied.txt\r\n";
  // Only lines that write nothing name this file, one out of its period and one refused, so its
  // old bytes must survive.
  files["keep.txt"] = "old bytes\r\n";
  files["unrelated.txt"] = "\x01\xFF";
  // Longer than the new content, so that bytes left over from an overwrite without truncation
  // would show.
  files["shared.txt"] = "yesterday's text that is longer than today's\r\n";
  files["emptied.txt"] = "yesterday\r\n";
  testing::ProgramRun run = runProgram({2024, 12, 25, 9}, files);
  EXPECT_EQ(run.standardOutput, std::string(testing::kBanner) +
                                    "Wrong format or date at line 3 in dates.ctl.\r\n"
                                    "Wrong format or period at line 3 in periods.ctl.\r\n");
  EXPECT_EQ(run.exitStatus, 6);
  // shared.txt gathers its lines in order, those from dates.ctl before the one from periods.ctl.
  // The empty quoted text leaves emptied.txt with no bytes at all.
  EXPECT_EQ(run.outputFiles, (Files{
                                 {"B.txt", "Since 24\r\n"},
                                 {"emptied.txt", ""},
                                 {"keep.txt", "old bytes\r\n"},
                                 {"shared.txt", "New year in 7 days\r\nagain\r\nYear 98.36%\r\n"},
                                 {"unrelated.txt", "\x01\xFF"},
                             }));
}

// Lines of the common shape, which the handlers take in one walk: running out of memory on
// them still ends the run with nothing written.
TEST(WholeRun, OutOfMemoryOnCommonLinesWritesNoFile) {
  std::string dates;
  std::string periods;
  // Every line names a file of its own, so 3000 separate outputs are pending in a run.
  for (int line = 0; line < 3000; ++line) {
    dates += "\"Since %DPAST %DTOKEN\",1/12/2024,d" + std::to_string(line) + ".txt\r\n";
    periods +=
        "\"%PERCENTS% [%PROGRESS1]\" \"-#\",20,1/1/0,31/12/0,p" + std::to_string(line) + ".txt\r\n";
  }
  // One control file is empty in each round, so the lines of the other must exhaust the memory by
  // themselves.
  for (bool inDates : {true, false}) {
    SCOPED_TRACE(inDates ? "dates.ctl" : "periods.ctl");
    RunOptions options;
    // This is 65536, while either generated control text is over 120,000 bytes long.
    options.memoryLimit = 64 << 10;
    options.threads = 1;
    const Files files = {{"dates.ctl", inDates ? dates : ""},
                         {"periods.ctl", inDates ? "" : periods},
                         {"seen.txt", "before"}};
    const testing::ProgramRun run = runProgram({2024, 12, 25, 9}, files, {}, options);
    EXPECT_EQ(run.standardOutput,
              std::string(testing::kBanner) + "Out of memory: no output file was written.\r\n");
    EXPECT_EQ(run.exitStatus, kOutOfMemoryStatus);
    // An exact match of the whole set, so even one d or p file written before memory ran out would
    // fail the test.
    EXPECT_EQ(run.outputFiles, (Files{{"seen.txt", "before"}}));
  }
}

}  // namespace
}  // namespace ostrel
