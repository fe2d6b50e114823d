// The bundled examples: the exact bytes of every file they write on fixed days chosen to show
// the moving dates, and a run of the shipped binary on the real clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/banner.h"
#include "support/binary_runner.h"
#include "support/program_run.h"
#include "support/temporary_directory.h"
#include "support/unit_words.h"

namespace ostrel {
namespace {

using testing::TemporaryDirectory;

const std::filesystem::path kExamples = OSTREL_EXAMPLES_DIR;

void copyExamples() {
  std::filesystem::copy_file(kExamples / "dates.ctl", "dates.ctl");
  std::filesystem::copy_file(kExamples / "periods.ctl", "periods.ctl");
}

testing::Files exampleFiles() {
  return {{"dates.ctl", testing::readBytes(kExamples / "dates.ctl")},
          {"periods.ctl", testing::readBytes(kExamples / "periods.ctl")}};
}

struct ExampleDay {
  const char* label;
  ClockReading clock;
  std::map<std::string, std::string> files;
};

// Every file the examples write, on each day. An empty file is one that an empty-template
// entry cleared; a file that is not listed must not exist.
const std::vector<ExampleDay> kExampleDays = {
    {"15 March 2024, 10:00",
     {2024, 3, 15, 10},
     {
         {"bill.txt", "Next bill in 10 " DAY_MANY " (230 " HOUR_MANY ")\r\n"},
         {"birthday.txt", "Birthday in 87 " DAY_MANY "\r\n"},
         {"close.txt", ""},
         {"family.txt", "Together for 3317 " DAY_MANY " (107 " MONTH_MANY ")\r\n"},
         {"month.txt", "Month [..............|................] 16 " DAY_MANY " left\r\n"},
         {"retirement.txt", "Retirement in 13592 " DAY_FEW ", about 438 " MONTH_MANY "\r\n"},
         {"school.txt",
          "School year 71.90% [######################________] 2 " MONTH_FEW " to go\r\n"},
         {"server.txt", "Server \"blue\" up for 346 " HOUR_MANY "\r\n"},
         {"status.txt",
          "Unix time is 19797 " DAY_MANY " old\r\nEnd of February in 350 " DAY_MANY "\r\n"},
         {"year.txt", "Year 20.49% [####----------------]\r\nNew year in 292 " DAY_FEW "\r\n"},
     }},
    // The last hour of a year: one day to 1 January, the last 7 days of the month hold.
    {"31 December 2025, 23:00",
     {2025, 12, 31, 23},
     {
         {"bill.txt", "Next bill in 25 " DAY_MANY " (577 " HOUR_MANY ")\r\n"},
         {"birthday.txt", "Birthday in 161 " DAY_ONE "\r\n"},
         {"close.txt", "Month-end close running for 167 " HOUR_MANY "\r\n"},
         {"family.txt", "Together for 3973 " DAY_FEW " (128 " MONTH_MANY ")\r\n"},
         {"month.txt", "Month [..............................|] 0 " DAY_MANY " left\r\n"},
         {"retirement.txt", "Retirement in 12936 " DAY_MANY ", about 417 " MONTH_MANY "\r\n"},
         {"school.txt",
          "School year 44.69% [#############_________________] 4 " MONTH_FEW " to go\r\n"},
         {"server.txt", "Server \"blue\" up for 16103 " HOUR_FEW "\r\n"},
         {"status.txt",
          "Unix time is 20453 " DAY_FEW " old\r\nEnd of February in 59 " DAY_MANY "\r\n"},
         {"year.txt", "Year 100.00% [####################]\r\nNew year in 1 " DAY_ONE "\r\n"},
     }},
    // New Year's Day: 0 days to 1 January, a new year on the bar, the month-end file cleared.
    {"1 January 2026, 0:00",
     {2026, 1, 1, 0},
     {
         {"bill.txt", "Next bill in 24 " DAY_FEW " (576 " HOUR_MANY ")\r\n"},
         {"birthday.txt", "Birthday in 160 " DAY_MANY "\r\n"},
         {"close.txt", ""},
         {"family.txt", "Together for 3974 " DAY_FEW " (128 " MONTH_MANY ")\r\n"},
         {"month.txt", "Month [|..............................] 30 " DAY_MANY " left\r\n"},
         {"retirement.txt", "Retirement in 12935 " DAY_MANY ", about 417 " MONTH_MANY "\r\n"},
         {"school.txt",
          "School year 45.05% [##############________________] 4 " MONTH_FEW " to go\r\n"},
         {"server.txt", "Server \"blue\" up for 16104 " HOUR_FEW "\r\n"},
         {"status.txt",
          "Unix time is 20454 " DAY_FEW " old\r\nEnd of February in 58 " DAY_MANY "\r\n"},
         {"year.txt", "Year 0.27% [#-------------------]\r\nNew year in 0 " DAY_MANY "\r\n"},
     }},
    // The start day of the school year, on which it writes nothing: the gap entry clears it.
    {"1 September 2026, 8:00",
     {2026, 9, 1, 8},
     {
         {"bill.txt", "Next bill in 24 " DAY_FEW " (568 " HOUR_MANY ")\r\n"},
         {"birthday.txt", "Birthday in 282 " DAY_FEW "\r\n"},
         {"close.txt", ""},
         {"family.txt", "Together for 4217 " DAY_MANY " (136 " MONTH_MANY ")\r\n"},
         {"month.txt", "Month [|..............................] 29 " DAY_MANY " left\r\n"},
         {"retirement.txt", "Retirement in 12692 " DAY_FEW ", about 409 " MONTH_MANY "\r\n"},
         {"school.txt", ""},
         {"server.txt", "Server \"blue\" up for 21944 " HOUR_FEW "\r\n"},
         {"status.txt",
          "Unix time is 20697 " DAY_MANY " old\r\nEnd of February in 180 " DAY_MANY "\r\n"},
         {"year.txt", "Year 66.85% [#############-------]\r\nNew year in 122 " DAY_FEW "\r\n"},
     }},
    // A leap day: the end of February is today.
    {"29 February 2028, 12:00",
     {2028, 2, 29, 12},
     {
         {"bill.txt", "Next bill in 25 " DAY_MANY " (588 " HOUR_MANY ")\r\n"},
         {"birthday.txt", "Birthday in 102 " DAY_FEW "\r\n"},
         {"close.txt", "Month-end close running for 156 " HOUR_MANY "\r\n"},
         {"family.txt", "Together for 4763 " DAY_FEW " (153 " MONTH_FEW ")\r\n"},
         {"month.txt", "Month [..............................|] 0 " DAY_MANY " left\r\n"},
         {"retirement.txt", "Retirement in 12146 " DAY_MANY ", about 391 " MONTH_ONE "\r\n"},
         {"school.txt",
          "School year 66.42% [####################__________] 2 " MONTH_FEW " to go\r\n"},
         {"server.txt", "Server \"blue\" up for 35052 " HOUR_FEW "\r\n"},
         {"status.txt",
          "Unix time is 21243 " DAY_FEW " old\r\nEnd of February in 0 " DAY_MANY "\r\n"},
         {"year.txt", "Year 16.39% [###-----------------]\r\nNew year in 307 " DAY_MANY "\r\n"},
     }},
    // The day after the last fixed date of the examples: still no line is refused.
    {"2 June 2061, 7:00",
     {2061, 6, 2, 7},
     {
         {"bill.txt", "Next bill in 23 " DAY_FEW " (545 " HOUR_MANY ")\r\n"},
         {"birthday.txt", "Birthday in 8 " DAY_MANY "\r\n"},
         {"close.txt", ""},
         {"family.txt", "Together for 16910 " DAY_MANY " (545 " MONTH_MANY ")\r\n"},
         {"month.txt", "Month [.|.............................] 28 " DAY_MANY " left\r\n"},
         {"retirement.txt", "Retired\r\n"},
         {"school.txt", ""},
         {"server.txt", "Server \"blue\" up for 326575 " HOUR_MANY "\r\n"},
         {"status.txt",
          "Unix time is 33390 " DAY_MANY " old\r\nEnd of February in 271 " DAY_ONE "\r\n"},
         {"year.txt", "Year 41.92% [########------------]\r\nNew year in 213 " DAY_MANY "\r\n"},
     }},
};

TEST(Examples, WriteTheseBytesOnFixedDays) {
  for (const ExampleDay& day : kExampleDays) {
    SCOPED_TRACE(day.label);
    testing::ProgramRun run = testing::runProgram(day.clock, exampleFiles());
    EXPECT_EQ(run.standardOutput, testing::kBanner);
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.outputFiles, day.files);
  }
}

// On whatever day the suite runs, no line of the examples is refused.
TEST(Examples, ShippedBinaryRefusesNoLineOnTheRealClock) {
  TemporaryDirectory directory;
  copyExamples();
  testing::BinaryResult result = testing::runShippedBinary();
  EXPECT_EQ(result.standardOutput, testing::kBanner);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, 0);
}

}  // namespace
}  // namespace ostrel
