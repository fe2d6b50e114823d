// The bundled examples, run by the shipped binary as the Quick start does.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/banner.h"
#include "support/binary_runner.h"
#include "support/program_run.h"
#include "support/temporary_directory.h"

namespace ostrel {
namespace {

using testing::readBytes;
using testing::TemporaryDirectory;

// The file names the entries of a control file give: everything after the last comma that a
// line's fixed fields leave, which for these examples is the text after the last comma.
std::set<std::string> namedFiles(const std::string& controlBytes) {
  std::set<std::string> names;
  std::size_t lineStart = 0;
  while (lineStart < controlBytes.size()) {
    std::size_t lineEnd = controlBytes.find("\r\n", lineStart);
    if (lineEnd == std::string::npos)
      lineEnd = controlBytes.size();
    std::string line = controlBytes.substr(lineStart, lineEnd - lineStart);
    if (!line.empty() && line[0] != ';')
      names.insert(line.substr(line.rfind(',') + 1));
    lineStart = lineEnd + 2;
  }
  return names;
}

TEST(Examples, RunCleanlyAndWriteOnlyTheNamedFiles) {
  const std::filesystem::path examples = OSTREL_EXAMPLES_DIR;
  TemporaryDirectory directory;
  std::filesystem::copy_file(examples / "dates.ctl", "dates.ctl");
  std::filesystem::copy_file(examples / "periods.ctl", "periods.ctl");
  testing::BinaryResult result = testing::runShippedBinary();
  EXPECT_EQ(result.standardOutput, testing::kBanner);
  EXPECT_EQ(result.exitStatus, 0);
  std::set<std::string> countdownFiles = namedFiles(readBytes("dates.ctl"));
  std::set<std::string> periodFiles = namedFiles(readBytes("periods.ctl"));
  ASSERT_FALSE(countdownFiles.empty());
  ASSERT_FALSE(periodFiles.empty());
  for (const auto& [name, bytes] : testing::filesHere()) {
    EXPECT_TRUE(countdownFiles.count(name) + periodFiles.count(name) > 0) << name;
  }
  // Countdowns always write; so does the year's progress, which holds every day.
  for (const std::string& name : countdownFiles)
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_TRUE(std::filesystem::exists("year.txt"));
}

}  // namespace
}  // namespace ostrel
