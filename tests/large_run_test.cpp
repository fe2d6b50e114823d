// A control file of some 20 MB gives the same bytes on one thread and on all of them, under an
// address-space limit too. Large, so run once, natively.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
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

// What a run left, told from a forked child: its status, a digest of everything it printed and
// wrote, and the peak of its address space.
struct LimitedRun {
  int exitStatus = -1;
  std::uint64_t digest = 0;
  std::uint64_t peakKib = 0;
};

std::uint64_t digestOf(std::uint64_t digest, std::string_view bytes) {
  for (unsigned char byte : bytes)
    digest = (digest ^ byte) * 1099511628211u;  // FNV-1a
  return digest ^ bytes.size();
}

// The peak of this process's address space, as the kernel counts it against RLIMIT_AS.
std::uint64_t peakAddressSpaceKib() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmPeak:") {
      std::uint64_t kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}

// Runs the program in a forked child whose address space is limited to `limitBytes`.
LimitedRun runLimited(const testing::Files& files, const RunOptions& options, rlim_t limitBytes) {
  int ends[2];
  if (::pipe(ends) != 0)
    return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    const struct rlimit limit = {limitBytes, limitBytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
      ::_exit(1);
    // Whatever happens, the child ends here: it must not go on with the tests of its parent.
    try {
      const testing::ProgramRun run = testing::runProgram({2024, 3, 15, 10}, files, {}, options);
      LimitedRun told{run.exitStatus, digestOf(digestOf(0, run.standardOutput), run.standardError),
                      peakAddressSpaceKib()};
      for (const auto& [name, bytes] : run.outputFiles)
        told.digest = digestOf(digestOf(told.digest, name), bytes);
      const bool sent = ::write(ends[1], &told, sizeof told) == sizeof told;
      ::_exit(sent ? 0 : 1);
    } catch (...) {
      ::_exit(1);  // memory ran out outside the run, in the test's own copies
    }
  }
  ::close(ends[1]);
  LimitedRun told;
  if (::read(ends[0], &told, sizeof told) != sizeof told)
    told.exitStatus = -1;
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return told;
}

// Under a limit of the address space that a run on one thread lives with, a run that may use
// 16 threads takes only as many as fit, and gives the same: never "out of memory" (status 32).
TEST(LargeRun, ALimitOfAddressSpaceThatOneThreadLivesWithServesManyThreads) {
  const testing::Files files = largeControlFiles(std::size_t{4} << 20);
  RunOptions oneThread;
  oneThread.threads = 1;
  RunOptions manyThreads;
  manyThreads.threads = 16;
  manyThreads.chunkBytes = std::size_t{64} << 10;
  const LimitedRun alone = runLimited(files, oneThread, RLIM_INFINITY);
  ASSERT_NE(alone.exitStatus, -1);
  ASSERT_NE(alone.exitStatus, 32);
  for (rlim_t marginMib : {16, 64, 256}) {
    SCOPED_TRACE(::testing::Message() << marginMib << " MiB above the one-thread peak");
    const LimitedRun limited =
        runLimited(files, manyThreads, (alone.peakKib << 10) + (marginMib << 20));
    EXPECT_EQ(limited.exitStatus, alone.exitStatus);
    EXPECT_EQ(limited.digest, alone.digest);
  }
}

}  // namespace
}  // namespace ostrel
