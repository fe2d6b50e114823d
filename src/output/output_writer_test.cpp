/*
 * Runs writeOutputFiles against a fake file system and compares the outcome, the text on both
 * console streams and the bytes the files end up with. A test registers lines with add, sets the
 * failures it wants with files.fail, then calls write, which builds a new console each time, so
 * the texts compared come from that call alone. Expected lists follow the byte order of the names,
 * not the order of adding.
 */
#include "output/output_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/fake_file_system.h"
#include "support/string_sink.h"

namespace ostrel {
namespace {

using namespace std::string_literals;
using testing::FakeFileSystem;
using testing::kMessageLineEnd;
using testing::kReasonLineEnd;
using testing::StringSink;

struct Written {
  WriteOutcome outcome;
  std::string messages;
  std::string reasons;
};

Written write(const OutputCollections& output, FakeFileSystem& files) {
  StringSink messages(kMessageLineEnd);
  StringSink reasons(kReasonLineEnd);
  Console console(messages, reasons);
  WriteOutcome outcome = writeOutputFiles(output, files, console);
  return {outcome, messages.written(), reasons.written()};
}

class WriteOutputFiles : public ::testing::Test {
 protected:
  // ASSERT_TRUE returns from this helper only, so after a failed add the test body still runs on.
  void add(std::string_view text, std::string_view name) {
    ASSERT_TRUE(addOutputLine(ShortText(text), ShortText(name), output_));
  }
  // Declared before output_, which is built from it: members are constructed in the order of their
  // declaration.
  MemoryBudget budget_;
  OutputCollections output_{budget_};
};

TEST_F(WriteOutputFiles, EachFileGetsItsLinesInOrderWithCrLf) {
  FakeFileSystem files({{"a.txt", "old content that must go\r\n"}, {"untouched.txt", "keep me"}});
  add("one", "a.txt");
  add("\xA4\xA5\xAD\xEC", "b.txt");
  add("two", "a.txt");
  add("two", "a.txt");
  // An empty text registers the file without a line, so the file comes out empty rather than
  // holding a lone CR LF.
  add("", "empty.txt");
  Written written = write(output_, files);
  EXPECT_EQ(written.outcome, WriteOutcome::allWritten);
  EXPECT_EQ(written.messages, "");
  EXPECT_EQ(files.files(), (testing::Files{{"a.txt", "one\r\ntwo\r\ntwo\r\n"},
                                           {"b.txt", "\xA4\xA5\xAD\xEC\r\n"},
                                           {"empty.txt", ""},
                                           {"untouched.txt", "keep me"}}));
}

TEST_F(WriteOutputFiles, AFileOfManyMegabytesIsWrittenABufferAtATime) {
  FakeFileSystem files;
  std::string expected;
  // Each line takes 203 to 207 bytes with its CR LF, 6,198,890 in all, so a buffer of 1,048,576
  // bytes has to be filled six times; a line lost or repeated where two buffers meet would show in
  // the comparison.
  for (int line = 0; line < 30000; ++line) {
    std::string text = std::to_string(line) + std::string(200, 'x');
    add(text, "big.txt");
    expected += text + "\r\n";
  }
  EXPECT_EQ(write(output_, files).outcome, WriteOutcome::allWritten);
  EXPECT_EQ(files.files().at("big.txt"), expected);
}

TEST_F(WriteOutputFiles, FailuresAreReportedInNameOrderAndTheRestIsWritten) {
  FakeFileSystem files;
  files.fail("a.txt", FileStep::openInPlace, EISDIR);
  files.fail("missing/B.txt", FileStep::createTemporary, ENOENT);
  // Added out of order on purpose. By bytes they sort as a.txt, a.txt.old, b.txt, missing/B.txt,
  // so the first and the last fail and the two between must still be written.
  for (const char* name : {"b.txt", "missing/B.txt", "a.txt.old", "a.txt"})
    add(name, name);
  Written written = write(output_, files);
  EXPECT_EQ(written.outcome, WriteOutcome::someFailed);
  EXPECT_EQ(written.messages,
            "Error: Can't write to a.txt.\r\n"
            "Error: Can't write to missing/B.txt.\r\n");
  EXPECT_EQ(written.reasons,
            "a.txt: cannot open it for writing (Is a directory)\n"
            "missing/B.txt: cannot create a temporary file in its folder (No such file or "
            "directory)\n");
  EXPECT_EQ(files.files(),
            (testing::Files{{"a.txt.old", "a.txt.old\r\n"}, {"b.txt", "b.txt\r\n"}}));
}

// On a file system that ignores case both names are one file, and "x.txt" is written last.
TEST_F(WriteOutputFiles, NamesDifferingOnlyInCaseAreTwoFilesWrittenInByteOrder) {
  FakeFileSystem files;
  add("lower", "x.txt");
  add("upper", "X.txt");
  write(output_, files);
  EXPECT_EQ(files.replaced(), (std::vector<std::string>{"X.txt", "x.txt"}));
  EXPECT_EQ(files.files(), (testing::Files{{"X.txt", "upper\r\n"}, {"x.txt", "lower\r\n"}}));
}

TEST_F(WriteOutputFiles, EmptyNameAndZeroByteNameAreReportedAndTouchNothing) {
  FakeFileSystem files(testing::Files{{"a", "keep"}});
  // The explicit length keeps the zero byte, where a plain literal would end at "a", the file that
  // must stay untouched. The empty name is added after this one but reported first, because it is
  // handled before the loop over the files.
  add("line", std::string_view("a\0b", 3));
  add("line", "");
  add("line", "c.txt");
  Written written = write(output_, files);
  EXPECT_EQ(written.outcome, WriteOutcome::someFailed);
  EXPECT_EQ(written.messages,
            "Error: Can't write to .\r\n"
            "Error: Can't write to a\0b.\r\n"s);
  EXPECT_EQ(files.replaced(), std::vector<std::string>{"c.txt"});
  EXPECT_EQ(files.files().at("a"), "keep");
}

// Standard output keeps the name's bytes, as scripts have always read them; standard error,
// which a terminal shows, has every byte it would obey escaped, also in the longest name.
TEST_F(WriteOutputFiles, ANameIsEscapedInItsReasonAndKeptInItsMessage) {
  const std::string title = "\x1B]0;owned\x07.txt";
  // The literal is split after \x9B because the 2 that follows would be read as another hex digit.
  // With 2 + 3 + 250 bytes the name is 255 long, and its escaped form takes 1012 characters.
  const std::string control =
      "\xC2\x9B"
      "2J\\" +
      std::string(250, '\x01');
  FakeFileSystem files;
  files.fail(title, FileStep::openInPlace, EACCES);
  files.fail(control, FileStep::openInPlace, EACCES);
  add("line", title);
  add("line", control);
  Written written = write(output_, files);
  EXPECT_EQ(written.messages,
            "Error: Can't write to " + title + ".\r\nError: Can't write to " + control + ".\r\n");
  std::string escapedControls;
  for (int byte = 0; byte < 250; ++byte)
    escapedControls += "\\x01";
  EXPECT_EQ(written.reasons,
            "\\x1B]0;owned\\x07.txt: cannot open it for writing (Permission denied)\n"
            "\\xC2\\x9B2J\\\\" +
                escapedControls + ": cannot open it for writing (Permission denied)\n");
}

TEST_F(WriteOutputFiles, NothingRegisteredWritesNothing) {
  FakeFileSystem files;
  Written written = write(output_, files);
  EXPECT_EQ(written.outcome, WriteOutcome::allWritten);
  EXPECT_EQ(written.messages, "");
  EXPECT_TRUE(files.replaced().empty());
}

}  // namespace
}  // namespace ostrel
