// The whole preview program on files kept in memory: its options, its status over several
// days, and the exact text and JSON it prints.
#include "preview/preview_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fake_file_system.h"
#include "support/json_reader.h"

namespace ostrel {
namespace {

using testing::FakeFileSystem;
using testing::Files;

// The clock handed to each run: 15 March 2024, hour 10. A test that leaves out --date or --hour
// depends on it, as the expected hour 10 in the first test does.
constexpr ClockReading kNow{2024, 3, 15, 10};

// Standard output and standard error in one text, each line of standard error marked, so that
// the order of the two shows.
class CapturedOutput final : public PreviewOutput {
 public:
  void print(std::string_view bytes) override {
    out.append(bytes);
    both.append(bytes);
  }
  void note(const Note& note) override {
    std::string line;
    formatNote(note, line);
    err += line + "\n";
    both += "[stderr] " + line + "\n";
  }
  void complain(std::string_view line) override {
    err.append(line).append("\n");
    both.append("[stderr] ").append(line).append("\n");
  }
  std::string out;
  std::string err;
  std::string both;
};

struct Ran {
  int status;
  CapturedOutput output;
  std::vector<std::string> foldersEntered;
};

// The world refers to ran.output and, through the folder function, to ran itself, so ran has to
// exist before the world and outlive the call. The files stay with the caller, who can run again
// on them or check afterwards that nothing was written.
Ran runWith(std::vector<std::string_view> arguments, FakeFileSystem& files,
            const RunOptions& options = {}) {
  Ran ran{};
  PreviewWorld world{[] { return kNow; },
                     [&ran](const std::string& folder) -> std::optional<std::string> {
                       ran.foldersEntered.push_back(folder);
                       if (folder == "missing")
                         return std::string("No such file or directory");
                       return std::nullopt;
                     },
                     files, ran.output, options};
  ran.status = runPreview(arguments, world);
  return ran;
}

// Refused on 15 March only (2); a file that cannot be written on 16 March only (64).
Files twoTroubledDays() {
  // %DPAST counts days gone by, so its line is refused while 16 March is still to come and
  // accepted from that day on. The period begins and ends on 16 March, so bad.txt is asked for on
  // that day alone; 17 March meets neither trouble.
  return {{"dates.ctl", "\"%DPAST\",16/3/2024,a.txt\r\n"},
          {"periods.ctl", "\"x\" \"..\",1,16/3/2024,16/3/2024,bad.txt\r\n"}};
}

TEST(PreviewProgram, TheStatusOfSeveralDaysHoldsTheBitsOfEach) {
  FakeFileSystem files(twoTroubledDays());
  files.fail("bad.txt", FileStep::createTemporary, EACCES);
  Ran ran = runWith({"--date", "2024-03-15", "--days", "3", "--json"}, files);
  // The statuses are joined bit by bit: 2 | 64 | 0 = 66. A later day without trouble does not
  // clear the bits of an earlier one.
  EXPECT_EQ(ran.status, 66);
  std::vector<testing::JsonValue> days = testing::parseJsonLines(ran.output.out);
  ASSERT_EQ(days.size(), 3u) << ran.output.out;
  EXPECT_EQ(days[0]["date"].text, "2024-03-15");
  EXPECT_EQ(days[0]["hour"].number, 10);  // from the clock
  EXPECT_EQ(days[0]["status"].number, 2);
  EXPECT_EQ(days[1]["date"].text, "2024-03-16");
  EXPECT_EQ(days[1]["status"].number, 64);
  EXPECT_EQ(days[2]["status"].number, 0);
  EXPECT_EQ(ran.output.err, "");  // the notes are in the JSON
  EXPECT_TRUE(files.replaced().empty());
}

TEST(PreviewProgram, OnceMemoryRunsOutTheStatusIs32AloneAndNoMoreDaysRun) {
  FakeFileSystem files(twoTroubledDays());
  RunOptions tiny;
  tiny.memoryLimit = 1;  // enough for a day whose only line is refused, not for a line kept
  Ran ran = runWith({"--days", "3", "--json"}, files, tiny);
  // Here the bits are not joined: 15 March gives 2 and 16 March 32, yet the result is 32, not 34.
  EXPECT_EQ(ran.status, 32);
  std::vector<testing::JsonValue> days = testing::parseJsonLines(ran.output.out);
  // Two lines for three days asked: the day that runs out of memory still gets its line, and 17
  // March is never run.
  ASSERT_EQ(days.size(), 2u) << ran.output.out;
  EXPECT_EQ(days[0]["status"].number, 2);
  EXPECT_EQ(days[1]["status"].number, 32);
  EXPECT_EQ(days[1]["files"].items.size(), 0u);
  ASSERT_EQ(days[1]["messages"].items.size(), 1u);
  EXPECT_EQ(days[1]["messages"].items[0].text, "Out of memory: no output file was written.");
}

// On 15 March 2024, 1 January is 31 + 29 + 14 = 74 days back. The first period covers the whole
// year and adds its line to b.txt after the dated one, which makes exactly the bytes already
// stored, hence "unchanged". The second covers 1 January only, so c is absent from the list. In
// the JSON the byte A4 becomes the UTF-8 pair D0 B4, and each backslash of the text is doubled.
TEST(PreviewProgram, PrintsOneExactLineOfJsonADay) {
  using namespace std::string_literals;
  FakeFileSystem files(Files{
      {"dates.ctl",
       "\"%DREMAIN %DTOKEN\",1/1/2024,a.txt\r\n\"Since %DPAST %QUOTE\",1/1/2024,b.txt\r\n"},
      {"periods.ctl",
       "\"\\ \xA4 \\t\" \"..\",1,1/1/0,31/12/0,b.txt\r\n\"\" \"..\",1,1/1/0,1/1/0,c\r\n"},
      {"b.txt", "Since 74 \"\r\n\\ \xA4 \\t\r\n"},
      {"c", "kept"},
  });
  files.fail("a.txt", FileStep::inspect, EACCES);  // never reached: the line is refused
  Ran ran = runWith({"--hour", "7", "--json", "--date", "2024-03-15"}, files);
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(
      ran.output.out,
      "{\"date\": \"2024-03-15\", \"hour\": 7, \"status\": 2, \"messages\": [\"Wrong format or "
      "date at line 1 in dates.ctl.\"], \"files\": [{\"name\": \"b.txt\", \"state\": "
      "\"unchanged\", \"text\": \"Since 74 \\\"\\r\\n\\\\ \xD0\xB4 \\\\t\\r\\n\"}], \"notes\": "
      "[{\"file\": \"dates.ctl\", \"line\": 1, \"kind\": \"refused\", \"text\": \"the date "
      "1/1/2024 has passed, and %DREMAIN counts only towards a date still to come\"}]}\n");
  // --changes drops the unchanged file from the list but keeps the note, and the options come in
  // another order than in the first run.
  Ran changes = runWith({"--json", "--changes", "--date", "2024-03-15", "--hour", "7"}, files);
  std::vector<testing::JsonValue> days = testing::parseJsonLines(changes.output.out);
  ASSERT_EQ(days.size(), 1u) << changes.output.out;
  EXPECT_TRUE(days[0]["files"].items.empty());  // b.txt stays as it is
  EXPECT_EQ(days[0]["notes"].items.size(), 1u);
}

// From 1 March to 15 March is 14 days, so day.txt, which holds 13, would change. x.txt gets no
// heading because its only line is refused, while locked.txt keeps its heading and text despite
// the failure. Status 66 is 2 for the refused line and 64 for the file that cannot be written.
TEST(PreviewProgram, ShowsEachFileUnderAHeadingThenTheMessagesWithTheirReasons) {
  using namespace std::string_literals;
  Files initial = {
      {"dates.ctl",
       "\"Day %DPAST\",1/3/2024,day.txt\r\n\"Same\",1/1/2024,same.txt\r\n"
       "\"%DREMAIN\",1/1/2024,x.txt\r\n\"\xA4\xAD\xA5\xA9\x1B\",1/1/2024,new.txt\r\n"
       "\"No\",1/1/2024,locked.txt\r\n"},
      {"periods.ctl", "\"\" \"..\",1,1/1/0,31/12/0,empty.txt\r\n"},
      {"day.txt", "Day 13\r\n"},
      {"same.txt", "Same\r\n"},
  };
  FakeFileSystem files(initial);
  files.fail("locked.txt", FileStep::openInPlace, EACCES);
  Ran ran = runWith({"--date", "2024-03-15"}, files);
  EXPECT_EQ(ran.status, 66);
  EXPECT_EQ(ran.output.both,
            "==> day.txt <== would change\n"
            "Day 14\n"
            "==> empty.txt <== would be created (empty)\n"
            "==> locked.txt <== cannot be written\n"
            "No\n"
            "==> new.txt <== would be created\n"
            "\xD0\xB4\xD0\xBD\xD0\xB5\xD0\xB9\\x1B\n"
            "==> same.txt <== would stay as it is\n"
            "Same\n"
            "\n"
            "Wrong format or date at line 3 in dates.ctl.\n"
            "[stderr] dates.ctl:3: the date 1/1/2024 has passed, and %DREMAIN counts only towards "
            "a date still to come\n"
            "Error: Can't write to locked.txt.\n"
            "[stderr] locked.txt: cannot open it for writing (Permission denied)\n");
  // With --changes, same.txt and locked.txt lose their headings, though the error about locked.txt
  // is still told. With --raw the run's bytes keep code page 866 and CR LF, and the byte 1B goes
  // out unescaped; the headings still end in LF alone.
  Ran changes = runWith({"--date", "2024-03-15", "--changes", "--raw"}, files);
  EXPECT_EQ(changes.output.out,
            "==> day.txt <== would change\n"
            "--- old\n"
            "Day 13\r\n"
            "+++ new\n"
            "Day 14\r\n"
            "==> empty.txt <== would be created (empty)\n"
            "==> new.txt <== would be created\n"
            "\xA4\xAD\xA5\xA9\x1B\r\n"
            "\n"
            "Wrong format or date at line 3 in dates.ctl.\r\n"
            "Error: Can't write to locked.txt.\r\n");
  // After two runs the files equal what they began with, so those missing at first are still
  // missing.
  EXPECT_TRUE(files.files() == initial);
}

// The second day builds on the first: day.txt is absent at the start, so 31 March would create it
// with 30, and 1 April finds that text and would change it to 31. same.txt is left out on both
// days even without --changes, and no old text is shown.
TEST(PreviewProgram, SeveralDaysShowTheFilesThatChangeUnderEachDate) {
  FakeFileSystem files(Files{
      {"dates.ctl", "\"Day %DPAST\",1/3/2024,day.txt\r\n\"Same\",1/1/2024,same.txt\r\n"},
      {"periods.ctl", ""},
      {"same.txt", "Same\r\n"},
  });
  Ran ran = runWith({"--date", "2024-03-31", "--hour", "5", "--days", "2"}, files);
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.output.out,
            "=== 2024-03-31 05:00 ===\n"
            "==> day.txt <== would be created\n"
            "Day 30\n"
            "\n"
            "=== 2024-04-01 05:00 ===\n"
            "==> day.txt <== would change\n"
            "Day 31\n");
}

struct Usage {
  std::vector<std::string_view> arguments;
  int status;
  const char* printed;  // the start of standard output
  const char* complaint;
};

// In the last case, three days from 30 December 9999 would be the 30th, the 31st and 1 January
// 10000, one past the last date; two days would still fit.
TEST(PreviewProgram, WrongUsageIsToldOnStandardErrorWithStatus1) {
  const Usage cases[] = {
      {{"--help"}, 0, "Usage: ostrel-preview [--date YYYY-MM-DD]", ""},
      {{"--version"}, 0, "ostrel-preview (Ostrel) 0.34\n", ""},
      {{"--bogus"},
       1,
       "",
       "ostrel-preview: unrecognized option '--bogus'\n"
       "Try 'ostrel-preview --help' for more information.\n"},
      {{"--hour", "25"},
       1,
       "",
       "ostrel-preview: the hour '25' is not a whole number from 0 to 23\n"
       "Try 'ostrel-preview --help' for more information.\n"},
      {{"missing"},
       1,
       "",
       "ostrel-preview: cannot enter the folder 'missing': No such file or directory\n"
       "Try 'ostrel-preview --help' for more information.\n"},
      {{"--date", "9999-12-30", "--days", "3"},
       1,
       "",
       "ostrel-preview: 3 days from 9999-12-30 run past 9999-12-31\n"
       "Try 'ostrel-preview --help' for more information.\n"},
  };
  for (const Usage& usage : cases) {
    SCOPED_TRACE(::testing::PrintToString(usage.arguments));
    // The files are made anew for each case, and the control files hold nothing to refuse, so
    // status 1 comes from the arguments.
    FakeFileSystem files(Files{{"dates.ctl", "\"x\",1/1/2024,x.txt\r\n"}, {"periods.ctl", ""}});
    Ran ran = runWith(usage.arguments, files);
    EXPECT_EQ(ran.status, usage.status);
    EXPECT_TRUE(ran.output.out.starts_with(usage.printed)) << ran.output.out;
    EXPECT_EQ(ran.output.err, usage.complaint);
  }
  FakeFileSystem files(Files{{"dates.ctl", ""}, {"periods.ctl", ""}});
  // A plain argument is the folder to enter: it is passed on unchanged, and once.
  EXPECT_EQ(runWith({"folder"}, files).foldersEntered, std::vector<std::string>{"folder"});
}

}  // namespace
}  // namespace ostrel
