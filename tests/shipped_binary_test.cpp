// The real binary, where the date does not matter: exact standard output and exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/banner.h"
#include "support/binary_runner.h"
#include "support/temporary_directory.h"

namespace ostrel {
namespace {

using testing::runShippedBinary;
using testing::TemporaryDirectory;
using testing::writeBytes;

// Standard output ends its lines with CR LF everywhere, as scripts have always read them;
// standard error, which people read in terminals, pagers and journals, as the platform does.
#ifdef _WIN32
constexpr const char* kErrorLineEnd = "\r\n";
#else
constexpr const char* kErrorLineEnd = "\n";
#endif

TEST(ShippedBinary, RefusesAnyArgumentWithoutOpeningAFile) {
  TemporaryDirectory directory;
  writeBytes("dates.ctl", "\"x\",1/1/2000,out.txt\r\n");
  for (const char* argument : {"-h", "--help", "dates.ctl", ""}) {
    SCOPED_TRACE(argument);
    testing::BinaryResult result = runShippedBinary({argument});
    EXPECT_EQ(result.standardOutput,
              std::string(testing::kBanner) +
                  "No command line parameters needed. See configuration.\r\n");
    EXPECT_EQ(result.standardError,
              std::string("ostrel: takes no arguments; it reads dates.ctl and periods.ctl in the "
                          "current folder, as man ostrel (README.txt on Windows) tells, and "
                          "ostrel-preview shows what they give on any day") +
                  kErrorLineEnd);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists("out.txt"));
  }
}

TEST(ShippedBinary, EndsStandardErrorLinesAsThePlatformDoes) {
  TemporaryDirectory directory;
  writeBytes("dates.ctl", "x\"%DPAST\",1/1/2000,out.txt\r\n");
  writeBytes("periods.ctl", "");
  testing::BinaryResult result = runShippedBinary();
  EXPECT_EQ(result.standardOutput, std::string(testing::kBanner));
  EXPECT_EQ(result.standardError,
            std::string("dates.ctl:1: the line does not start with a double quote, so its first "
                        "byte 'x' is dropped as if it were one; begin the template with \"") +
                kErrorLineEnd);
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(ShippedBinary, ReportsBothControlFilesMissing) {
  TemporaryDirectory directory;
  testing::BinaryResult result = runShippedBinary();
  EXPECT_EQ(result.standardOutput,
            std::string(testing::kBanner) + "Can't open dates.ctl.\r\nCan't open periods.ctl.\r\n");
  EXPECT_EQ(result.exitStatus, 24);
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

}  // namespace
}  // namespace ostrel
