// The shipped binary against the real local clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "driver/clock.h"
#include "support/binary_runner.h"
#include "support/temporary_directory.h"

namespace ostrel {
namespace {

using testing::readBytes;
using testing::TemporaryDirectory;
using testing::writeBytes;

struct LocalNow {
  std::chrono::year_month_day date;
  int hour;
  bool operator==(const LocalNow&) const = default;
};

// The program's own clock seam, read here as the binary reads it.
LocalNow localNow() {
  using namespace std::chrono;
  ClockReading clock = readLocalClock();
  return {year_month_day{year{clock.year}, month{clock.month}, day{clock.day}}, clock.hour};
}

// What the two entries must say at `now`, computed here from the calendar.
std::string expectedSince1970(const LocalNow& now) {
  using namespace std::chrono;
  long days = (sys_days{now.date} - sys_days{1970y / January / 1}).count();
  return std::to_string(days) + " " + std::to_string(days * 24 + now.hour) + "\r\n";
}

std::string expectedThisYear(const LocalNow& now) {
  using namespace std::chrono;
  sys_days first{now.date.year() / January / 1};
  sys_days last{now.date.year() / December / 31};
  long passed = (sys_days{now.date} - first).count();
  long remaining = (last - sys_days{now.date}).count();
  return std::to_string(passed) + "/" + std::to_string(remaining) + "\r\n";
}

TEST(RealClock, CountdownAndPeriodFollowTheLocalDate) {
  TemporaryDirectory directory;
  writeBytes("dates.ctl", "\"%DPAST %HPAST\",1/1/1970,since.txt\r\n");
  writeBytes("periods.ctl", "\"%DPAST/%DREMAIN\" \"..\",10,1/1/0,31/12/0,year.txt\r\n");
  // A run that straddles a change of the hour is repeated once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    LocalNow before = localNow();
    testing::BinaryResult result = testing::runShippedBinary();
    LocalNow after = localNow();
    if (!(before == after))
      continue;
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readBytes("since.txt"), expectedSince1970(before));
    EXPECT_EQ(readBytes("year.txt"), expectedThisYear(before));
    return;
  }
  FAIL() << "the local hour changed during both attempts";
}

}  // namespace
}  // namespace ostrel
