// A control file of some 20 MB gives the same bytes on one thread and on all of them. Large, so
// run once, natively.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/concat.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

using testing::concat;

// Lines of both kinds into 2,000 files, some refused, some warned about, every line end.
testing::Files largeControlFiles(std::size_t bytesEach) {
  const char* countdowns[] = {"Since %DPAST %DTOKEN (%MPAST %MTOKEN)", "%HREMAIN %HTOKEN to go",
                              "%DREMIAN", "plain text"};
  const char* periods[] = {"Year %PERCENTS% [%PROGRESS1]", "%DREMAIN %DRTOKEN [%PROGRESS2]",
                           "%HPAST %HPTOKEN", ""};
  const char* ends[] = {"\r\n", "\n", "\r"};
  std::mt19937 engine(20261222);
  std::string dates;
  std::string periodLines;
  while (dates.size() < bytesEach || periodLines.size() < bytesEach) {
    std::string name = concat({"f", std::to_string(engine() % 2000), ".txt"});
    std::string_view end = ends[engine() % 3];
    std::string year =
        std::to_string(engine() % 2 == 0 ? 1990 + engine() % 30 : 2040 + engine() % 30);
    dates += concat({"\"", countdowns[engine() % 4], "\",", std::to_string(1 + engine() % 31), "/",
                     std::to_string(1 + engine() % 12), "/", year, ",", name, end});
    periodLines += concat({"\"", periods[engine() % 4], "\" \"-#\",", std::to_string(engine() % 60),
                           ",1/", std::to_string(engine() % 13), "/0,31/12/0,", name, end});
  }
  return {{"dates.ctl", dates}, {"periods.ctl", periodLines}};
}

TEST(LargeRun, TwentyMegabytesGiveTheSameBytesOnOneThreadAndOnMany) {
  const testing::Files files = largeControlFiles(std::size_t{10} << 20);
  const ClockReading clock{2024, 3, 15, 10};
  RunOptions oneThread;
  oneThread.threads = 1;
  RunOptions manyThreads;
  manyThreads.threads = 8;
  const testing::ProgramRun one = testing::runProgram(clock, files, {}, oneThread);
  const testing::ProgramRun many = testing::runProgram(clock, files, {}, manyThreads);
  ASSERT_GT(one.outputFiles.size(), 1000u);
  ASSERT_NE(one.standardError, "");
  EXPECT_EQ(many.exitStatus, one.exitStatus);
  EXPECT_TRUE(many.standardOutput == one.standardOutput);
  EXPECT_TRUE(many.standardError == one.standardError);
  EXPECT_TRUE(many.outputFiles == one.outputFiles);
}

}  // namespace
}  // namespace ostrel
