#include "driver/control_file_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temporary_directory.h"

namespace ostrel {
namespace {

using testing::TemporaryDirectory;
using testing::writeBytes;

std::vector<std::string> readLines(const std::string& bytes) {
  TemporaryDirectory directory;
  writeBytes("control.ctl", bytes);
  ControlFileReader reader;
  EXPECT_TRUE(reader.open("control.ctl"));
  std::vector<std::string> lines;
  ShortText line;
  while (reader.next(line) == ControlFileReader::Result::line)
    lines.emplace_back(line.view());
  return lines;
}

// Line ends are looked for a stretch at a time; lines of every length around those stretches,
// with only one kind of line end in the file, must still end where they end.
TEST(ControlFileReader, FindsLineEndsFarApart) {
  const std::size_t lengths[] = {0, 1, 254, 255, 256, 511, 512, 513, 1023, 1024, 1025, 5000};
  for (const char* lineEnd : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(::testing::Message() << "line end " << static_cast<int>(lineEnd[0]));
    std::string bytes;
    std::vector<std::string> expected;
    for (std::size_t length : lengths) {
      std::string text = (std::to_string(length) + std::string(length, 'x')).substr(0, length);
      bytes += text + lineEnd;
      expected.push_back(text.substr(0, 255));
    }
    // SUB ends the file, also far from any line end.
    bytes += std::string(3000, 'y') + "\x1A" + "after";
    expected.push_back(std::string(255, 'y'));
    EXPECT_EQ(readLines(bytes), expected);
  }
}

}  // namespace
}  // namespace ostrel
