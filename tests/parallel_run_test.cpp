// A control file cut into chunks and handled on several threads gives the bytes of a run that
// reads it in one chunk on one thread: every output file, standard output, standard error and
// the exit status.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/concat.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

using testing::concat;
using testing::Files;
using testing::ProgramRun;

constexpr ClockReading kClock{2024, 3, 15, 10};

ProgramRun runWith(const Files& files, unsigned threads, std::size_t chunkBytes) {
  RunOptions options;
  options.threads = threads;
  options.threadedFromBytes = 0;
  options.chunkBytes = chunkBytes;
  return testing::runProgram(kClock, files, {}, options);
}

void expectSameRun(const ProgramRun& actual, const ProgramRun& expected) {
  EXPECT_EQ(actual.standardOutput, expected.standardOutput);
  EXPECT_EQ(actual.standardError, expected.standardError);
  EXPECT_EQ(actual.exitStatus, expected.exitStatus);
  EXPECT_EQ(actual.outputFiles, expected.outputFiles);
}

// Lines of every kind the handlers and the reader tell apart, each several times, so that
// tiny chunks cut next to each of them.
Files troublesomeFiles() {
  using namespace std::string_literals;
  const std::string longName = "\"long\",1/1/2000," + std::string(240, 'n') + "  \r\n";
  std::string dates = "\xEF\xBB\xBF"s;
  std::string periods;
  for (int round = 0; round < 5; ++round) {
    dates +=
        "\"%DPAST %DTOKEN\",1/1/2000,a.txt\r\n"
        "\"%DREMAIN\",1/1/2000,a.txt\r"  // refused, CR only
        "; a comment\n\n"
        "\"zero \0 byte\",1/1/2000,b.txt\r\n"s +
        "x\"no quote\",31/2/2024,c.txt\r\n" +                    // warnings
        longName +                                               // 255 bytes and spaces
        "\"" + std::string(260, 'c') + "\",1/1/2000,a.txt\r\n";  // refused: cut name
    periods +=
        "\"Year %PERCENTS% [%PROGRESS1]\" \"-#\",20,1/1/0,31/12/0,a.txt\r"
        "\"%DREMIAN\" \"..\",ten,1/1/0,31/12/0,a.txt\r\n"                    // refused
        "\"%DTOKEN %PROGRESS2\" \"\xE2\x96\x88\",5,1/1/0,31/12/0,d.txt\n"s;  // warnings
  }
  periods += "\"last\" \"..\",10,1/1/0,31/12/0,a.txt\x1A\"after SUB\" \"..\",1,1/1/0,1/1/0,x\r\n";
  return {{"dates.ctl", dates}, {"periods.ctl", periods}};
}

TEST(ParallelRun, TinyChunksOnSeveralThreadsGiveTheSameBytes) {
  const Files files = troublesomeFiles();
  const ProgramRun expected = runWith(files, 1, std::size_t{1} << 20);
  ASSERT_NE(expected.standardError, "");
  ASSERT_EQ(expected.exitStatus, 6);
  for (unsigned threads : {1u, 2u, 7u}) {
    for (std::size_t chunkBytes : {1, 2, 7, 64, 300, 4096}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, chunks of " << chunkBytes);
      expectSameRun(runWith(files, threads, chunkBytes), expected);
    }
  }
}

// Random lines of both kinds, some refused, some long, with every kind of line end.
Files randomFiles(std::mt19937& engine, std::size_t lines) {
  const char* templates[] = {
      "%DPAST %DTOKEN", "%HREMAIN %HTOKEN", "%MPAST %QUOTE", "%dremian", "plain", ""};
  const char* ends[] = {"\r\n", "\n", "\r"};
  std::string dates;
  std::string periods;
  for (std::size_t line = 0; line < lines; ++line) {
    std::string name = concat({"f", std::to_string(engine() % 50), ".txt"});
    const char* pattern = templates[engine() % 6];
    std::string_view end = ends[engine() % 3];
    std::string day = std::to_string(1 + engine() % 31);
    std::string month = std::to_string(1 + engine() % 13);
    std::string year = std::to_string(1990 + engine() % 60);
    dates += concat({"\"", pattern, "\",", day, "/", month, "/", year, ",", name, end});
    std::string width = std::to_string(engine() % 40);
    std::string startMonth = std::to_string(engine() % 13);
    std::string endDay = std::to_string(engine() % 40);
    periods += concat({"\"", pattern, " %PERCENTS [%PROGRESS1]\" \"-#\",", width, ",1/", startMonth,
                       "/0,", endDay, "/0/0,", name, end});
    if (engine() % 50 == 0)
      dates += concat({std::string(300, 'x'), end});
  }
  return {{"dates.ctl", dates}, {"periods.ctl", periods}};
}

TEST(ParallelRun, RandomControlFilesGiveTheSameBytesOnAnyNumberOfThreads) {
  std::mt19937 engine(20261222);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const Files files = randomFiles(engine, 200 + engine() % 2000);
    const ProgramRun expected = runWith(files, 1, std::size_t{1} << 20);
    std::size_t chunkBytes = 1 + engine() % 20000;
    expectSameRun(runWith(files, 2 + engine() % 8, chunkBytes), expected);
  }
}

}  // namespace
}  // namespace ostrel
