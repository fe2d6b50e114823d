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

TEST(ShippedBinary, RefusesAnyArgumentWithoutOpeningAFile) {
  TemporaryDirectory directory;
  writeBytes("dates.ctl", "\"x\",1/1/2000,out.txt\r\n");
  for (const char* argument : {"-h", "--help", "dates.ctl", ""}) {
    SCOPED_TRACE(argument);
    testing::BinaryResult result = runShippedBinary({argument});
    EXPECT_EQ(result.standardOutput,
              std::string(testing::kBanner) +
                  "No command line parameters needed. See configuration.\r\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists("out.txt"));
  }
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
