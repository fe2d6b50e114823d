// The run end to end with stand-in handlers: control-file reading, messages, exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "driver/run.h"
#include "support/banner.h"
#include "support/temporary_directory.h"

namespace ostrel {
namespace {

using namespace std::string_literals;
using testing::readBytes;
using testing::TemporaryDirectory;
using testing::writeBytes;

const std::string kBanner(testing::kBanner);
constexpr ClockReading kClock{2024, 3, 15, 10};

// Refuses lines that hold "REFUSE"; hands every other line, exactly as received, to a file.
bool acceptIntoSeenDates(const ShortText& line, const ClockReading&, OutputCollections& output) {
  if (line.view().find("REFUSE") != std::string_view::npos)
    return false;
  return addOutputLine(line, ShortText("seen.txt"), output);
}

bool acceptIntoSeenPeriods(const ShortText& line, const ClockReading&, OutputCollections& output) {
  if (line.view().find("REFUSE") != std::string_view::npos)
    return false;
  return addOutputLine(line, ShortText("seen.txt"), output);
}

// Writes the clock reading it was given.
bool recordClock(const ShortText&, const ClockReading& clock, OutputCollections& output) {
  std::string text = std::to_string(clock.year) + "-" + std::to_string(clock.month) + "-" +
                     std::to_string(clock.day) + " " + std::to_string(clock.hour);
  return addOutputLine(ShortText(text), ShortText("clock.txt"), output);
}

struct RunResult {
  std::string standardOutput;
  int exitStatus;
};

RunResult run(EntryHandlers handlers = {acceptIntoSeenDates, acceptIntoSeenPeriods},
              int argumentCount = 0,
              std::size_t memoryLimit = std::numeric_limits<std::size_t>::max()) {
  StringSink messages;
  int status = runOstrel(
      argumentCount, [] { return kClock; }, handlers, messages, memoryLimit);
  return {messages.written(), status};
}

struct ControlFilesCase {
  const char* name;
  std::optional<std::string> dates;
  std::optional<std::string> periods;
  std::string messages;
  int exitStatus;
};

TEST(Run, MessagesAndExitStatusForEachOutcome) {
  const ControlFilesCase cases[] = {
      {"neither file", std::nullopt, std::nullopt,
       "Can't open dates.ctl.\r\nCan't open periods.ctl.\r\n", 24},
      {"both empty", "", "", "", 0},
      {"dates missing, periods refused", std::nullopt, "REFUSE\r\n",
       "Can't open dates.ctl.\r\nWrong format or period at line 1 in periods.ctl.\r\n", 12},
      {"dates refused, periods missing", "ok\r\nREFUSE\r\n", std::nullopt,
       "Wrong format or date at line 2 in dates.ctl.\r\nCan't open periods.ctl.\r\n", 18},
      {"refused in both", "REFUSE", "ok\r\nREFUSE",
       "Wrong format or date at line 1 in dates.ctl.\r\n"
       "Wrong format or period at line 2 in periods.ctl.\r\n",
       6},
      {"several refusals, one flag", "REFUSE\r\nok\r\nREFUSE\r\nREFUSE\r\n", "",
       "Wrong format or date at line 1 in dates.ctl.\r\n"
       "Wrong format or date at line 3 in dates.ctl.\r\n"
       "Wrong format or date at line 4 in dates.ctl.\r\n",
       2},
      {"comments count as lines", "; one\r\n;two\r\nREFUSE\r\n", "",
       "Wrong format or date at line 3 in dates.ctl.\r\n", 2},
      {"periods only missing", "ok", std::nullopt, "Can't open periods.ctl.\r\n", 16},
  };
  for (const ControlFilesCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    if (c.dates)
      writeBytes("dates.ctl", *c.dates);
    if (c.periods)
      writeBytes("periods.ctl", *c.periods);
    RunResult result = run();
    EXPECT_EQ(result.standardOutput, kBanner + c.messages);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
  }
}

struct ReadingCase {
  const char* name;
  std::string dates;
  std::string seen;      // what the handler received, each line followed by CR LF
  std::string messages;  // refusal reports
};

TEST(Run, ReadingRules) {
  const std::string long300(300, 'L');
  const ReadingCase cases[] = {
      {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n", ""},
      {"LF only", "a\nb\n", "a\r\nb\r\n", ""},
      {"CR only", "a\rb\r", "a\r\nb\r\n", ""},
      {"no line end at the end", "a\r\nb", "a\r\nb\r\n", ""},
      {"LF CR makes empty lines that count", "a\n\rb\n\rREFUSE\n\r", "a\r\nb\r\n",
       "Wrong format or date at line 5 in dates.ctl.\r\n"},
      {"CR CR LF is two line ends", "\r\r\nREFUSE", "",
       "Wrong format or date at line 3 in dates.ctl.\r\n"},
      {"SUB in a line ends the file",
       "a\r\nb\x1A"
       "c\r\nREFUSE\r\n",
       "a\r\nb\r\n", ""},
      {"SUB at a line start ends the file", "a\r\n\x1AREFUSE\r\n", "a\r\n", ""},
      {"SUB right after CR", "a\r\x1A\nREFUSE", "a\r\n", ""},
      {"300-byte line", long300 + "\r\nREFUSE\r\n", long300.substr(0, 255) + "\r\n",
       "Wrong format or date at line 2 in dates.ctl.\r\n"},
      {"long line whose rest ends in SUB", long300 + "\x1AREFUSE", long300.substr(0, 255) + "\r\n",
       ""},
      {"comment needs ; first", ";REFUSE\r\n ;REFUSE\r\n;\r\n", "",
       "Wrong format or date at line 2 in dates.ctl.\r\n"},
      {"blank lines go to the handler", "   \r\n\t\r\n", "   \r\n\t\r\n", ""},
      {"bytes pass unchanged", "\x00\x7F\xFF\xE0 x\t"s, "\x00\x7F\xFF\xE0 x\t\r\n"s, ""},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    writeBytes("dates.ctl", c.dates);
    writeBytes("periods.ctl", "");
    RunResult result = run();
    EXPECT_EQ(result.standardOutput, kBanner + c.messages);
    EXPECT_EQ(readBytes("seen.txt"), c.seen.empty() ? "<missing>" : c.seen);
  }
}

TEST(Run, ReadsAcrossBufferBoundaries) {
  TemporaryDirectory directory;
  // Long enough that lines, CR LF pairs and the 255-byte cut fall across every read.
  std::string dates;
  std::string seen;
  for (int line = 0; line < 20000; ++line) {
    std::string text =
        std::to_string(line) + std::string(static_cast<std::size_t>(line % 400), 'x');
    dates += text + (line % 3 == 0 ? "\r\n" : line % 3 == 1 ? "\n" : "\r");
    seen += text.substr(0, 255) + "\r\n";
  }
  writeBytes("dates.ctl", dates);
  RunResult result = run();
  EXPECT_EQ(result.exitStatus, 16);
  EXPECT_EQ(readBytes("seen.txt"), seen);
}

TEST(Run, LineNumbersDoNotWrap) {
  TemporaryDirectory directory;
  std::string dates;
  for (int line = 1; line <= 65535; ++line)
    dates += ";\r\n";
  dates += "REFUSE\r\nREFUSE\r\n";
  writeBytes("dates.ctl", dates);
  writeBytes("periods.ctl", "");
  RunResult result = run();
  EXPECT_EQ(result.standardOutput, kBanner +
                                       "Wrong format or date at line 65536 in dates.ctl.\r\n"
                                       "Wrong format or date at line 65537 in dates.ctl.\r\n");
  EXPECT_EQ(result.exitStatus, 2);
}

TEST(Run, AnyArgumentIsRefusedBeforeTheClockOrAFile) {
  TemporaryDirectory directory;
  writeBytes("dates.ctl", "line\r\n");
  StringSink messages;
  bool clockRead = false;
  int status = runOstrel(
      2,
      [&] {
        clockRead = true;
        return kClock;
      },
      {acceptIntoSeenDates, acceptIntoSeenPeriods}, messages);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(messages.written(),
            kBanner + "No command line parameters needed. See configuration.\r\n");
  EXPECT_FALSE(clockRead);
  EXPECT_FALSE(std::filesystem::exists("seen.txt"));
}

TEST(Run, HandlersReceiveTheClockReading) {
  TemporaryDirectory directory;
  writeBytes("dates.ctl", "x\r\n");
  writeBytes("periods.ctl", "y\r\n");
  RunResult result = run({recordClock, recordClock});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readBytes("clock.txt"), "2024-3-15 10\r\n2024-3-15 10\r\n");
}

TEST(Run, DatesLinesComeBeforePeriodsLinesAndRefusalsStillWrite) {
  TemporaryDirectory directory;
  writeBytes("dates.ctl", "d1\r\nREFUSE\r\nd2\r\n");
  writeBytes("periods.ctl", "p1\r\n");
  RunResult result = run();
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(readBytes("seen.txt"), "d1\r\nd2\r\np1\r\n");
}

#ifndef _WIN32
TEST(Run, ControlFileThatIsADirectoryCannotBeOpened) {
  TemporaryDirectory directory;
  std::filesystem::create_directory("dates.ctl");
  writeBytes("periods.ctl", "p\r\n");
  RunResult result = run();
  EXPECT_EQ(result.standardOutput, kBanner + "Can't open dates.ctl.\r\n");
  EXPECT_EQ(result.exitStatus, 8);
  EXPECT_EQ(readBytes("seen.txt"), "p\r\n");
}
#endif

TEST(Run, OutOfMemoryWritesNoFile) {
  TemporaryDirectory directory;
  std::string dates;
  for (int line = 0; line < 5000; ++line)
    dates += "line " + std::to_string(line) + "\r\n";
  writeBytes("dates.ctl", dates);
  writeBytes("seen.txt", "before");
  RunResult result = run({acceptIntoSeenDates, acceptIntoSeenPeriods}, 0, 4096);
  EXPECT_EQ(result.standardOutput, kBanner + "Out of memory: no output file was written.\r\n");
  EXPECT_EQ(result.exitStatus, kOutOfMemoryStatus);
  EXPECT_EQ(readBytes("seen.txt"), "before");
}

}  // namespace
}  // namespace ostrel
