// The run end to end with stand-in handlers on files in memory: control-file reading,
// messages, reasons, exit statuses, and every way of failing to read or write a file.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "support/banner.h"
#include "support/fake_file_system.h"
#include "support/program_run.h"
#include "support/string_sink.h"

namespace ostrel {
namespace {

using namespace std::string_literals;
using testing::FakeFileSystem;
using testing::Files;
using testing::ProgramRun;

const std::string kBanner(testing::kBanner);
constexpr ClockReading kClock{2024, 3, 15, 10};

// Each refuses lines that hold "REFUSE", warns about lines that hold "WARN", and hands every
// other line, exactly as received and marked with its file, to seen.txt.
LineVerdict acceptDates(const ShortText& line, const ClockReading&, OutputCollections& output) {
  // A refused line returns before addOutputLine, so it leaves no trace in seen.txt and shows only
  // through its message.
  if (line.view().find("REFUSE") != std::string_view::npos)
    return LineVerdict::refused("dates reason");
  LineVerdict verdict;
  // The two-byte mark counts towards the 255 bytes a ShortText holds, so of a 255-byte line only
  // the first 253 bytes reach seen.txt; the tests of long lines expect substr(0, 253) for this
  // reason.
  verdict.outOfMemory =
      !addOutputLine(ShortText("d:" + std::string(line.view())), ShortText("seen.txt"), output);
  if (line.view().find("WARN") != std::string_view::npos)
    verdict.warnings = {"first warning", "second warning"};
  return verdict;
}

// It shares seen.txt with acceptDates, so the d: and p: marks also show in which order the two
// control files were handled.
LineVerdict acceptPeriods(const ShortText& line, const ClockReading&, OutputCollections& output) {
  if (line.view().find("REFUSE") != std::string_view::npos)
    return LineVerdict::refused("periods reason");
  LineVerdict verdict;
  verdict.outOfMemory =
      !addOutputLine(ShortText("p:" + std::string(line.view())), ShortText("seen.txt"), output);
  return verdict;
}

// Writes one line of text to the file the line names; "-" names no file.
LineVerdict lineNamesFile(const ShortText& line, const ClockReading&, OutputCollections& output) {
  LineVerdict verdict;
  verdict.outOfMemory =
      !addOutputLine(ShortText("new"), line.view() == "-" ? ShortText() : line, output);
  return verdict;
}

// Writes the line itself to the file it names.
LineVerdict lineIsTextAndName(const ShortText& line, const ClockReading&,
                              OutputCollections& output) {
  LineVerdict verdict;
  verdict.outOfMemory = !addOutputLine(line, line, output);
  return verdict;
}

// Writes the clock reading it was given.
LineVerdict recordClock(const ShortText&, const ClockReading& clock, OutputCollections& output) {
  std::string text = std::to_string(clock.year) + "-" + std::to_string(clock.month) + "-" +
                     std::to_string(clock.day) + " " + std::to_string(clock.hour);
  LineVerdict verdict;
  verdict.outOfMemory = !addOutputLine(ShortText(text), ShortText("clock.txt"), output);
  return verdict;
}

const EntryHandlers kStandIns{acceptDates, acceptPeriods};

ProgramRun run(const Files& files, const RunOptions& options = {}) {
  return testing::runProgram(kClock, files, kStandIns, options);
}

// A file that was not written gives "<missing>", which keeps it apart from one written with no
// bytes.
std::string seenFile(const ProgramRun& run) {
  auto seen = run.outputFiles.find("seen.txt");
  return seen == run.outputFiles.end() ? "<missing>" : seen->second;
}

// An absent control file is std::nullopt, while "" is one that exists with no bytes: the first is
// reported, the second is not.
struct ControlFilesCase {
  const char* name;
  std::optional<std::string> dates;
  std::optional<std::string> periods;
  std::string messages;
  int exitStatus;
};

// The status is a sum of flags: 2 for refused lines in dates.ctl, 4 for those in periods.ctl, 8
// when dates.ctl cannot be opened and 16 when periods.ctl cannot. With neither file it is 8 + 16 =
// 24, while three refused lines in dates.ctl still give 2. Trouble with one file does not keep the
// other from being read.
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
    Files files;
    if (c.dates)
      files["dates.ctl"] = *c.dates;
    if (c.periods)
      files["periods.ctl"] = *c.periods;
    ProgramRun result = run(files);
    EXPECT_EQ(result.standardOutput, kBanner + c.messages);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
  }
}

TEST(Run, ReasonsAndWarningsGoToStandardErrorWithFileAndLine) {
  ProgramRun result = run({{"dates.ctl", "ok\r\nREFUSE\r\nWARN\r\n"}});
  EXPECT_EQ(result.standardOutput, kBanner +
                                       "Wrong format or date at line 2 in dates.ctl.\r\n"
                                       "Can't open periods.ctl.\r\n");
  EXPECT_EQ(result.standardError,
            "dates.ctl:2: dates reason\n"
            "dates.ctl:3: first warning\n"
            "dates.ctl:3: second warning\n"
            "periods.ctl: No such file or directory (Ostrel looked for it in /fake)\n");
  ProgramRun quiet = run({{"dates.ctl", "ok\r\n"}, {"periods.ctl", "ok\r\n"}});
  EXPECT_EQ(quiet.standardError, "");
}

// A folder is a name like any other: what a terminal would obey in it is escaped.
TEST(Run, TheFolderLookedInIsEscaped) {
  FakeFileSystem files(Files{{"periods.ctl", ""}});
  // The name holds an ESC byte, expected back as the four characters \x1B, and a backslash,
  // expected back doubled, so that an escape in the report cannot be taken for a backslash that
  // was in the name.
  files.setCurrentFolder("/home/\x1B[2Jme\\ostrel");
  EXPECT_EQ(testing::runProgram(kClock, files, kStandIns).standardError,
            "dates.ctl: No such file or directory (Ostrel looked for it in "
            "/home/\\x1B[2Jme\\\\ostrel)\n");
}

struct ReadingCase {
  const char* name;
  std::string dates;
  std::string seen;      // what the handler received, each line followed by CR LF
  std::string messages;  // refusal reports
};

TEST(Run, ReadingRules) {
  // Losing only spaces past byte 255 is accepted. Losing other bytes would shorten the file name
  // at the end of the line, so the 300-letter line is refused although the handler itself would
  // accept it.
  const std::string long300(300, 'L');
  const std::string long255(255, 'L');
  // Two details of the literals matter. A hex escape takes in all hex digits after it, so "\x1A"
  // and "c" must stay separate literals, and the s suffix keeps the bytes behind a zero byte,
  // where a plain literal would end.
  const ReadingCase cases[] = {
      {"CR LF", "a\r\nb\r\n", "d:a\r\nd:b\r\n", ""},
      {"LF only", "a\nb\n", "d:a\r\nd:b\r\n", ""},
      {"CR only", "a\rb\r", "d:a\r\nd:b\r\n", ""},
      {"no line end at the end", "a\r\nb", "d:a\r\nd:b\r\n", ""},
      {"LF CR makes empty lines that count", "a\n\rb\n\rREFUSE\n\r", "d:a\r\nd:b\r\n",
       "Wrong format or date at line 5 in dates.ctl.\r\n"},
      {"CR CR LF is two line ends", "\r\r\nREFUSE", "",
       "Wrong format or date at line 3 in dates.ctl.\r\n"},
      {"SUB in a line ends the file",
       "a\r\nb\x1A"
       "c\r\nREFUSE\r\n",
       "d:a\r\nd:b\r\n", ""},
      {"SUB at a line start ends the file", "a\r\n\x1AREFUSE\r\n", "d:a\r\n", ""},
      {"SUB right after CR", "a\r\x1A\nREFUSE", "d:a\r\n", ""},
      {"a long line with only spaces past byte 255", long255 + std::string(45, ' ') + "\r\nx",
       "d:" + long255.substr(0, 253) + "\r\nd:x\r\n", ""},
      {"a long line whose name would be cut", long300 + "\r\nREFUSE\r\n", "",
       "Wrong format or date at line 1 in dates.ctl.\r\n"
       "Wrong format or date at line 2 in dates.ctl.\r\n"},
      {"long line whose rest ends in SUB", long255 + "  \x1AREFUSE",
       "d:" + long255.substr(0, 253) + "\r\n", ""},
      {"comment needs ; first", ";REFUSE\r\n ;REFUSE\r\n;\r\n", "",
       "Wrong format or date at line 2 in dates.ctl.\r\n"},
      {"blank lines go to the handler", "   \r\n\t\r\n", "d:   \r\nd:\t\r\n", ""},
      {"bytes pass unchanged", "\x00\x7F\xFF\xE0 x\t"s, "d:\x00\x7F\xFF\xE0 x\t\r\n"s, ""},
      {"a byte-order mark is skipped", "\xEF\xBB\xBFREFUSE\r\nb", "d:b\r\n",
       "Wrong format or date at line 1 in dates.ctl.\r\n"},
      {"a byte-order mark only at the start", "a\r\n\xEF\xBB\xBF", "d:a\r\nd:\xEF\xBB\xBF\r\n", ""},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun result = run({{"dates.ctl", c.dates}, {"periods.ctl", ""}});
    EXPECT_EQ(result.standardOutput, kBanner + c.messages);
    EXPECT_EQ(seenFile(result), c.seen.empty() ? "<missing>" : c.seen);
  }
}

TEST(Run, ByteOrderMarkAndCutNamesAreExplained) {
  ProgramRun result =
      run({{"dates.ctl", "\xEF\xBB\xBF" + std::string(256, 'x')}, {"periods.ctl", ""}});
  EXPECT_EQ(result.standardError,
            "dates.ctl:1: the file starts with a UTF-8 byte-order mark, which is skipped; Ostrel "
            "reads control files as bytes and writes its words in code page 866, so save the "
            "file in code page 866 (see the README on UTF-8 editors)\n"
            "dates.ctl:1: the line runs on past byte 255, where every line is cut, so its file "
            "name would be cut short; shorten the template or the file name\n");
  EXPECT_EQ(result.exitStatus, 2);
}

TEST(Run, ReadsInChunksOfAnySize) {
  // Lines, CR LF pairs and the 255-byte cut fall across every read and every chunk.
  std::string dates;
  std::string seen;
  for (int line = 0; line < 3000; ++line) {
    std::string text =
        std::to_string(line) + std::string(static_cast<std::size_t>(line % 300), 'x');
    // The three line ends take turns. The next line starts with a digit, so a lone CR is never
    // followed by an LF that would join it into one line end.
    dates += text + (line % 3 == 0 ? "\r\n" : line % 3 == 1 ? "\n" : "\r");
    if (text.size() <= 255)
      seen += "d:" + text.substr(0, 253) + "\r\n";
  }
  // One-byte reads part each CR from its LF, 7-byte reads drift against the line ends, and
  // 4096-byte reads can take many lines at once; the result must be the same for each pairing with
  // a chunk size.
  for (std::size_t readBytes : {1, 7, 4096}) {
    for (std::size_t chunkBytes : {1, 100, 5000}) {
      SCOPED_TRACE(::testing::Message()
                   << readBytes << "-byte reads, " << chunkBytes << "-byte chunks");
      FakeFileSystem files({{"dates.ctl", dates}, {"periods.ctl", ""}});
      files.limitReads(readBytes);
      RunOptions options;
      options.chunkBytes = chunkBytes;
      ProgramRun result = testing::runProgram(kClock, files, kStandIns, options);
      EXPECT_EQ(seenFile(result), seen);
      EXPECT_EQ(result.exitStatus, 2);  // the lines longer than 255 bytes
    }
  }
}

TEST(Run, LineNumbersDoNotWrap) {
  std::string dates;
  for (int line = 1; line <= 65535; ++line)
    dates += ";\r\n";
  dates += "REFUSE\r\nREFUSE\r\n";
  ProgramRun result = run({{"dates.ctl", dates}, {"periods.ctl", ""}});
  EXPECT_EQ(result.standardOutput, kBanner +
                                       "Wrong format or date at line 65536 in dates.ctl.\r\n"
                                       "Wrong format or date at line 65537 in dates.ctl.\r\n");
  EXPECT_EQ(result.exitStatus, 2);
}

TEST(Run, AnyArgumentIsRefusedBeforeTheClockOrAFile) {
  FakeFileSystem files(Files{{"dates.ctl", "line\r\n"}});
  files.fail("dates.ctl", FileStep::open, EACCES);  // a read would show in the reasons
  testing::StringSink messages(testing::kMessageLineEnd);
  testing::StringSink reasons(testing::kReasonLineEnd);
  Console console(messages, reasons);
  bool clockRead = false;
  // The clock is handed over as a function, so the test can see whether it was read: the flag
  // stays false only if the count of 2 is refused before that.
  int status = runOstrel(
      2,
      [&] {
        clockRead = true;
        return kClock;
      },
      files, console, kStandIns);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(messages.written(),
            kBanner + "No command line parameters needed. See configuration.\r\n");
  EXPECT_EQ(reasons.written(),
            "ostrel: takes no arguments; it reads dates.ctl and periods.ctl in the current "
            "folder, as man ostrel (README.txt on Windows) tells, and ostrel-preview shows what "
            "they give on any day\n");
  EXPECT_FALSE(clockRead);
  EXPECT_TRUE(files.replaced().empty());
}

TEST(Run, HandlersReceiveTheClockReading) {
  // Both handlers add to clock.txt, so its two equal lines show that each got the same reading and
  // that one file name collects lines from both control files.
  ProgramRun result = testing::runProgram(
      kClock, {{"dates.ctl", "x\r\n"}, {"periods.ctl", "y\r\n"}}, {recordClock, recordClock});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.outputFiles, (Files{{"clock.txt", "2024-3-15 10\r\n2024-3-15 10\r\n"}}));
}

TEST(Run, EachFileGoesToItsHandlerDatesFirst) {
  // The refused line between d1 and d2 does not stop the reading of its file, and p1 comes last in
  // the shared file.
  ProgramRun result = run({{"dates.ctl", "d1\r\nREFUSE\r\nd2\r\n"}, {"periods.ctl", "p1\r\n"}});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(seenFile(result), "d:d1\r\nd:d2\r\np:p1\r\n");
}

TEST(Run, ReadErrorKeepsTheLinesBeforeIt) {
  struct Case {
    const char* label;
    bool datesFail;
    bool periodsFail;
    std::string seen;
    std::string messages;
    int exitStatus;
  };
  const std::string datesRefused = "Wrong format or date at line 2 in dates.ctl.\r\n";
  const std::string periodsRefused = "Wrong format or period at line 2 in periods.ctl.\r\n";
  // A read that fails sets the same flag as a file that cannot be opened, 8 or 16, on top of what
  // was found before it. For dates.ctl that is 2 + 8, joined with the 4 from periods.ctl, which is
  // still read; for both it is 2 + 4 + 8 + 16 = 30.
  const Case cases[] = {
      {"dates.ctl", true, false, "d:one\r\np:first\r\np:second\r\n",
       datesRefused + "Can't open dates.ctl.\r\n" + periodsRefused, 10 | 4},
      {"periods.ctl", false, true, "d:one\r\nd:three\r\np:first\r\n",
       datesRefused + periodsRefused + "Can't open periods.ctl.\r\n", 2 | 20},
      {"both", true, true, "d:one\r\np:first\r\n",
       datesRefused + "Can't open dates.ctl.\r\n" + periodsRefused + "Can't open periods.ctl.\r\n",
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each fails in the middle of its last line: the line it cuts short must not count.
    FakeFileSystem files(Files{{"dates.ctl", "one\r\nREFUSE\r\nthree\r\n"},
                               {"periods.ctl", "first\nREFUSE\nsecond\n"}});
    // The last number is how many bytes arrive before the error. The first two lines with their CR
    // LF take 5 + 8 = 13 bytes, so 15 stops after "th" of "three".
    if (c.datesFail)
      files.fail("dates.ctl", FileStep::read, EIO, 15);
    // These lines end in LF alone, so the first two take 6 + 7 = 13 bytes and 16 stops after
    // "sec".
    if (c.periodsFail)
      files.fail("periods.ctl", FileStep::read, EIO, 16);
    files.limitReads(4);
    ProgramRun result = testing::runProgram(kClock, files, kStandIns);
    EXPECT_EQ(result.standardOutput, kBanner + c.messages);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(seenFile(result), c.seen);
  }
  FakeFileSystem files(Files{{"dates.ctl", "one\r\ntwo\r\nthree\r\n"}, {"periods.ctl", ""}});
  files.fail("dates.ctl", FileStep::read, EIO, 12);
  EXPECT_EQ(testing::runProgram(kClock, files, kStandIns).standardError,
            "dates.ctl: reading failed after line 2 (Input/output error); the lines before it "
            "were used\n");
}

// On the calling thread, and on threads of their own, where the shortage is handed back to it.
TEST(Run, OutOfMemoryWritesNoFile) {
  std::string dates;
  // The lines add up to 53,890 bytes, far above the memoryLimit of 4096 set below.
  for (int line = 0; line < 5000; ++line)
    dates += "line " + std::to_string(line) + "\r\n";
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    RunOptions options;
    options.memoryLimit = 4096;
    options.threads = threads;
    // With a threshold of 0 even this small input is spread over the threads when there are
    // several, and chunks of 4096 bytes give them more than one piece to share.
    options.threadedFromBytes = 0;
    options.chunkBytes = 4096;
    ProgramRun result = run({{"dates.ctl", dates}, {"seen.txt", "before"}}, options);
    // periods.ctl is absent too, yet this message takes the place of the report on it, and the
    // status is the shortage's own.
    EXPECT_EQ(result.standardOutput, kBanner + "Out of memory: no output file was written.\r\n");
    EXPECT_EQ(result.exitStatus, kOutOfMemoryStatus);
    EXPECT_EQ(seenFile(result), "before");
  }
}

// A failure at each step of replacing a file: the file keeps its old bytes (but where it is
// rewritten in place), the failure is reported with the system's reason or a reason of its
// own, the status gets 64, and the files after it are written.
TEST(Run, EveryStepOfReplacingAFileCanFail) {
  // The step fails with the error code once afterBytes bytes have gone through; left is what a.txt
  // must hold afterwards, its old text unless a case says otherwise.
  struct Case {
    FileStep step;
    int code;
    std::size_t afterBytes;
    std::string reason;
    bool inPlace = false;
    std::string left = "old a";
  };
  // The new text is "new" with CR LF. A write that fails after 2 bytes leaves "old a" when a
  // temporary file takes the bytes, but "ne" when the file is rewritten in place; a stall after 1
  // byte leaves "n".
  const Case cases[] = {
      {FileStep::reachFolder, ENOENT, 0,
       "a.txt: cannot reach the folder it is in (No such file or directory)"},
      {FileStep::inspect, EACCES, 0,
       "a.txt: cannot look at what the name is now (Permission denied)"},
      {FileStep::createTemporary, EACCES, 0,
       "a.txt: cannot create a temporary file in its folder (Permission denied)"},
      {FileStep::write, ENOSPC, 2,
       "a.txt: writing failed (No space left on device); it keeps its old bytes"},
      {FileStep::write, EFBIG, 0, "a.txt: writing failed (File too large); it keeps its old bytes"},
      {FileStep::close, EIO, 0,
       "a.txt: finishing the write failed (Input/output error); it keeps its old bytes"},
      {FileStep::rename, EBUSY, 0,
       "a.txt: cannot put the new text in place of the old (Device or resource busy); it keeps "
       "its old bytes"},
      // A file rewritten in place has lost its old bytes once the write begins.
      {FileStep::write, EFBIG, 2, "a.txt: writing failed (File too large); it may now be cut short",
       true, "ne"},
      {FileStep::truncate, EPERM, 0,
       "a.txt: cannot empty it to rewrite it where it stands (Operation not permitted)", true},
      {FileStep::lock, EWOULDBLOCK, 0,
       "a.txt: another process held it locked for 2 seconds (another run writing it?); it keeps "
       "its old bytes",
       true},
      {FileStep::stalled, ETIMEDOUT, 1,
       "a.txt: the FIFO or device took no byte for 10 seconds, so the rest of the text was not "
       "written",
       true, "n"},
      {FileStep::noReader, ENXIO, 0,
       "a.txt: no process reads this FIFO, so nothing was written to it"},
      {FileStep::linkRefused, EACCES, 0,
       "a.txt: it is a symbolic link that another user made in a folder anyone may write to "
       "(sticky), so Ostrel does not follow it, as the kernel's protected-symlinks rule would "
       "not; only links of your own or of the folder's owner are followed there"},
      {FileStep::fileRefused, EACCES, 0,
       "a.txt: it belongs to another user in a folder anyone may write to (sticky), so Ostrel "
       "does not write it, as the kernel's protected-regular and protected-FIFO rules would "
       "not; remove it, or write a file of your own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // b.txt comes after a.txt in byte order, so it shows that writing goes on after the failure.
    // The refused line in periods.ctl shows that the write failure is joined to the earlier flags,
    // 4 | 64 = 68.
    FakeFileSystem files({{"dates.ctl", "a.txt\r\nb.txt\r\n"},
                          {"periods.ctl", "REFUSE\r\n"},
                          {"a.txt", "old a"},
                          {"b.txt", "old b"}});
    files.fail("a.txt", c.step, c.code, c.afterBytes);
    if (c.inPlace)
      files.rewriteInPlace("a.txt");
    ProgramRun result = testing::runProgram(kClock, files, {lineNamesFile, acceptPeriods});
    EXPECT_EQ(result.standardOutput, kBanner +
                                         "Wrong format or period at line 1 in periods.ctl.\r\n"
                                         "Error: Can't write to a.txt.\r\n");
    EXPECT_EQ(result.standardError, "periods.ctl:1: periods reason\n" + c.reason + "\n");
    EXPECT_EQ(result.exitStatus, 4 | kWriteFailureStatus);
    EXPECT_EQ(result.outputFiles, (Files{{"a.txt", c.left}, {"b.txt", "new\r\n"}}));
  }
}

TEST(Run, NamesThatCannotBeWrittenSetTheStatus) {
  struct Case {
    const char* label;
    std::string dates;
    std::string messages;
    std::string reason;
  };
  // Standard output gets the raw name, zero byte included, while the reason shows it as \x00;
  // without the s suffix those literals would end at the zero byte. Control files are known by the
  // file a name leads to and not by its spelling, so ./periods.ctl and the link are turned down as
  // well.
  const Case cases[] = {
      {"empty name", "-\r\n", "Error: Can't write to .\r\n",
       ": an accepted entry gives no file name; put one after the last comma of its line\n"},
      {"zero byte", "a\0b\r\n"s, "Error: Can't write to a\0b.\r\n"s,
       "a\\x00b: the name holds a zero byte, which no file name can hold\n"},
      {"a control file", "dates.ctl\r\n", "Error: Can't write to dates.ctl.\r\n",
       "dates.ctl: it is one of the control files, which Ostrel only reads; give the entry "
       "another file name\n"},
      {"a control file spelt otherwise", "./periods.ctl\r\n",
       "Error: Can't write to ./periods.ctl.\r\n",
       "./periods.ctl: it is one of the control files, which Ostrel only reads; give the entry "
       "another file name\n"},
      {"a link to a control file", "link.ctl\r\n", "Error: Can't write to link.ctl.\r\n",
       "link.ctl: it is one of the control files, which Ostrel only reads; give the entry "
       "another file name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // periods.ctl names a file that can be written, which shows that a bad name does not hold up
    // the others.
    FakeFileSystem files({{"dates.ctl", c.dates}, {"periods.ctl", "ok.txt"}});
    files.link("link.ctl", "dates.ctl");
    ProgramRun result = testing::runProgram(kClock, files, {lineNamesFile, lineNamesFile});
    EXPECT_EQ(result.standardOutput, kBanner + c.messages);
    EXPECT_EQ(result.standardError, c.reason);
    // These entries were accepted and fail only at writing, so the flags for refused lines stay
    // clear.
    EXPECT_EQ(result.exitStatus, kWriteFailureStatus);
    EXPECT_EQ(files.files().at("dates.ctl"), c.dates);
    EXPECT_EQ(result.outputFiles, (Files{{"ok.txt", "new\r\n"}}));
  }
}

TEST(Run, FilesAreWrittenOneAfterTheOtherInByteOrder) {
  FakeFileSystem files(
      {{"dates.ctl", "b.txt\r\nB.txt\r\na.txt\r\na.txt.old\r\nb.txt\r\n"}, {"periods.ctl", ""}});
  testing::runProgram(kClock, files, {lineNamesFile, lineNamesFile});
  // Capital B (66) sorts before a (97), and a name before a longer one that begins with it. b.txt
  // is named twice but replaced once.
  EXPECT_EQ(files.replaced(), (std::vector<std::string>{"B.txt", "a.txt", "a.txt.old", "b.txt"}));
}

// Two names of one file, the second name before the file's own in byte order or after it: the
// file keeps the text of the name that comes last.
TEST(Run, NamesOfOneFileLeaveItTheTextOfTheLastName) {
  // The control file lists the names in reverse, so writing in its order would leave other texts.
  // In byte order the link a.txt is written before its target z.txt, whose own text stays, and
  // b.txt before its link z2.txt, whose text replaces it.
  FakeFileSystem files(
      {{"dates.ctl", "z2.txt\r\nz.txt\r\nb.txt\r\na.txt\r\n"}, {"periods.ctl", ""}});
  files.link("a.txt", "z.txt");
  files.link("z2.txt", "b.txt");
  ProgramRun result = testing::runProgram(kClock, files, {lineIsTextAndName, lineIsTextAndName});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.outputFiles, (Files{{"b.txt", "z2.txt\r\n"}, {"z.txt", "z.txt\r\n"}}));
}

}  // namespace
}  // namespace ostrel
