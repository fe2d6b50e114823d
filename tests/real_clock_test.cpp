// The shipped binary against the real local clock, in a time zone whose date differs from that
// of UTC at the moment of the run, checked against the C library's own reading of it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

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

void setTimeZone(const char* zone) {
#ifdef _WIN32
  _putenv_s("TZ", zone);
  _tzset();
#else
  setenv("TZ", zone, 1);
  tzset();
#endif
}

// The zone 12 hours behind UTC before noon UTC, and 13 hours ahead after it, so that the
// local date is never the date in UTC.
const char* zoneOfAnotherDate() {
  std::time_t now = std::time(nullptr);
  std::tm utc = *std::gmtime(&now);
  return utc.tm_hour < 12 ? "OST+12" : "OST-13";
}

// The local date and hour as strftime writes them.
LocalNow localNow() {
  using namespace std::chrono;
  std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y %m %d %H", std::localtime(&now));
  int year = 0, month = 0, day = 0, hour = 0;
  std::sscanf(text, "%d %d %d %d", &year, &month, &day, &hour);
  return {year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                         std::chrono::day{static_cast<unsigned>(day)}},
          hour};
}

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
  const char* previous = std::getenv("TZ");
  std::string previousZone = previous != nullptr ? previous : "";
  // A run that straddles a change of the hour is repeated once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    setTimeZone(zoneOfAnotherDate());
    LocalNow before = localNow();
    testing::BinaryResult result = testing::runShippedBinary();
    LocalNow after = localNow();
    setTimeZone(previous != nullptr ? previousZone.c_str() : "");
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
