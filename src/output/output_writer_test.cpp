#include "output/output_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temporary_directory.h"

namespace ostrel {
namespace {

using namespace std::string_literals;
using testing::readBytes;
using testing::TemporaryDirectory;
using testing::writeBytes;

void add(OutputCollections& output, std::string_view text, std::string_view name) {
  ASSERT_TRUE(addOutputLine(ShortText(text), ShortText(name), output));
}

TEST(WriteOutputFiles, EachFileGetsItsLinesInOrderWithCrLf) {
  TemporaryDirectory directory;
  writeBytes("a.txt", "old content that must go\r\n");
  writeBytes("untouched.txt", "keep me");
  OutputCollections output;
  add(output, "one", "a.txt");
  add(output, "\xA4\xA5\xAD\xEC", "b.txt");
  add(output, "two", "a.txt");
  add(output, "two", "a.txt");
  add(output, "", "empty.txt");
  StringSink messages;
  EXPECT_TRUE(writeOutputFiles(output, messages));
  EXPECT_EQ(messages.written(), "");
  EXPECT_EQ(readBytes("a.txt"), "one\r\ntwo\r\ntwo\r\n");
  EXPECT_EQ(readBytes("b.txt"), "\xA4\xA5\xAD\xEC\r\n");
  EXPECT_EQ(readBytes("empty.txt"), "");
  EXPECT_EQ(readBytes("untouched.txt"), "keep me");
}

TEST(WriteOutputFiles, FailuresAreReportedInNameOrderAndTheRestIsWritten) {
  TemporaryDirectory directory;
  std::filesystem::create_directory("a.txt");
  OutputCollections output;
  for (const char* name : {"b.txt", "missing/B.txt", "a.txt.old", "a.txt"})
    add(output, name, name);
  StringSink messages;
  EXPECT_TRUE(writeOutputFiles(output, messages));
  EXPECT_EQ(messages.written(),
            "Error: Can't write to a.txt.\r\n"
            "Error: Can't write to missing/B.txt.\r\n");
  EXPECT_EQ(readBytes("a.txt.old"), "a.txt.old\r\n");
  EXPECT_EQ(readBytes("b.txt"), "b.txt\r\n");
  EXPECT_TRUE(std::filesystem::is_directory("a.txt"));
}

TEST(WriteOutputFiles, NamesDifferingOnlyInCaseAreSeparateFilesWrittenInByteOrder) {
  TemporaryDirectory directory;
  OutputCollections output;
  add(output, "lower", "x.txt");
  add(output, "upper", "X.txt");
  StringSink messages;
  writeOutputFiles(output, messages);
  // On a file system that ignores case both names are one file, and "x.txt" is written last.
  EXPECT_EQ(readBytes("x.txt"), "lower\r\n");
}

TEST(WriteOutputFiles, EmptyNameAndZeroByteNameAreReportedAndTouchNothing) {
  TemporaryDirectory directory;
  writeBytes("a", "keep");
  OutputCollections output;
  add(output, "line", std::string_view("a\0b", 3));
  add(output, "line", "");
  add(output, "line", "c.txt");
  StringSink messages;
  writeOutputFiles(output, messages);
  EXPECT_EQ(messages.written(),
            "Error: Can't write to .\r\n"
            "Error: Can't write to a\0b.\r\n"s);
  EXPECT_EQ(readBytes("a"), "keep");
  EXPECT_EQ(readBytes("c.txt"), "line\r\n");
}

TEST(WriteOutputFiles, NothingRegisteredWritesNothing) {
  TemporaryDirectory directory;
  OutputCollections output;
  StringSink messages;
  EXPECT_TRUE(writeOutputFiles(output, messages));
  EXPECT_EQ(messages.written(), "");
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

#ifdef __linux__
TEST(WriteOutputFiles, AFullDeviceIsReported) {
  TemporaryDirectory directory;
  OutputCollections output;
  add(output, "line", "/dev/full");
  add(output, "line", "ok.txt");
  StringSink messages;
  writeOutputFiles(output, messages);
  EXPECT_EQ(messages.written(), "Error: Can't write to /dev/full.\r\n");
  EXPECT_EQ(readBytes("ok.txt"), "line\r\n");
}
#endif

}  // namespace
}  // namespace ostrel
