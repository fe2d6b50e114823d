// "dates.ctl" end to end: a control line and a fixed clock in, output files out, as bytes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/banner.h"
#include "support/program_run.h"
#include "support/unit_words.h"

namespace ostrel {
namespace {

using testing::Files;
using testing::runProgram;

// Hour counts run to or from midnight of the entry's date, so the 9 here is part of them: 1
// January is 7 * 24 - 9 = 159 hours ahead, and 24 December is 24 + 9 = 33 hours back.
constexpr ClockReading kChristmas{2024, 12, 25, 9};

struct CountdownCase {
  const char* line;
  ClockReading clock;
  Files files;  // empty: the line is refused
};

void checkCase(const CountdownCase& c) {
  SCOPED_TRACE(c.line);
  // periods.ctl is present but empty, so messages and status come from this one entry; a missing
  // file would add a message and a flag of its own.
  testing::ProgramRun run =
      runProgram(c.clock, {{"dates.ctl", std::string(c.line) + "\r\n"}, {"periods.ctl", ""}});
  // An accepted line must therefore list its file even when that file ends up with no bytes, as
  // the empty.txt case does.
  if (c.files.empty()) {
    EXPECT_EQ(run.standardOutput,
              std::string(testing::kBanner) + "Wrong format or date at line 1 in dates.ctl.\r\n");
    EXPECT_EQ(run.exitStatus, 2);
  } else {
    EXPECT_EQ(run.standardOutput, testing::kBanner);
    EXPECT_EQ(run.exitStatus, 0);
  }
  EXPECT_EQ(run.outputFiles, c.files);
}

// The word follows the last digits of the count: 1 and 21 take the ONE form, 2, 22, 24, 33 and 34
// the FEW form, and 0, 7, 11 and 159 the MANY form; -9 takes the same word as 9.
TEST(CountdownEntries, CountsAndUnitWords) {
  // Months are expected as whole runs of 31 days: 25 January is 31 days ahead and gives 1, 24
  // January is 30 and gives 0, and 24 November 2022 is 762 days back, which gives 24 where the
  // calendar would give 25.
  const CountdownCase cases[] = {
      {"\"New year in %DREMAIN %DTOKEN (%HREMAIN %HTOKEN)\",1/1/2025,newyear.txt",
       kChristmas,
       {{"newyear.txt", "New year in 7 " DAY_MANY " (159 " HOUR_MANY ")\r\n"}}},
      {"\"Married %DPAST %DTOKEN ago, %MPAST %MTOKEN\",21/11/2024,family.txt",
       kChristmas,
       {{"family.txt", "Married 34 " DAY_FEW " ago, 1 " MONTH_ONE "\r\n"}}},
      {"\"Today: %DPAST/%DREMAIN %DTOKEN, %HPAST/%HREMAIN %HTOKEN\",25/12/2024,today.txt",
       kChristmas,
       {{"today.txt", "Today: 0/0 " DAY_MANY ", 9/-9 " HOUR_MANY "\r\n"}}},
      {"\"%HREMAIN %HTOKEN left\",1/1/2025,ny.txt",
       {2024, 12, 31, 22},
       {{"ny.txt", "2 " HOUR_FEW " left\r\n"}}},
      {"\"%HREMAIN %HTOKEN left\",1/1/2025,ny.txt",
       {2024, 12, 31, 23},
       {{"ny.txt", "1 " HOUR_ONE " left\r\n"}}},
      {"\"%HPAST %HTOKEN\",24/12/2024,h.txt", kChristmas, {{"h.txt", "33 " HOUR_FEW "\r\n"}}},
      {"\"%HPAST %HTOKEN\",24/12/2024,h.txt",
       {2024, 12, 25, 0},
       {{"h.txt", "24 " HOUR_FEW "\r\n"}}},
      {"\"%HREMAIN %HTOKEN\",25/12/2024,h.txt", kChristmas, {{"h.txt", "-9 " HOUR_MANY "\r\n"}}},
      {"\"%DPAST %DTOKEN\",14/12/2024,d.txt", kChristmas, {{"d.txt", "11 " DAY_MANY "\r\n"}}},
      {"\"%DPAST %DTOKEN\",4/12/2024,d.txt", kChristmas, {{"d.txt", "21 " DAY_ONE "\r\n"}}},
      {"\"%DPAST %DTOKEN\",24/12/2024,d.txt", kChristmas, {{"d.txt", "1 " DAY_ONE "\r\n"}}},
      {"\"%DREMAIN %DTOKEN\",16/1/2025,d.txt", kChristmas, {{"d.txt", "22 " DAY_FEW "\r\n"}}},
      {"\"%MREMAIN %MTOKEN\",25/1/2025,m.txt", kChristmas, {{"m.txt", "1 " MONTH_ONE "\r\n"}}},
      {"\"%MREMAIN %MTOKEN\",24/1/2025,m.txt", kChristmas, {{"m.txt", "0 " MONTH_MANY "\r\n"}}},
      {"\"%MPAST %MTOKEN\",24/11/2024,m.txt", kChristmas, {{"m.txt", "1 " MONTH_ONE "\r\n"}}},
      {"\"%MPAST %MTOKEN\",24/11/2022,m.txt", kChristmas, {{"m.txt", "24 " MONTH_FEW "\r\n"}}},
      {"\"%DTOKEN only\",1/1/2024,old.txt", kChristmas, {{"old.txt", DAY_MANY " only\r\n"}}},
  };
  for (const CountdownCase& c : cases)
    checkCase(c);
}

// The direction is judged by the day: %hRemain is refused for yesterday, while the test above
// accepts -9 hours for today. Names match in any letter case and by their beginning, so
// %DREMAINDER is refused as %DREMAIN would be.
TEST(CountdownEntries, DirectionCheckRefusesCountsThatCannotBe) {
  const CountdownCase cases[] = {
      {"\"%DREMAIN days left\",1/1/2024,old.txt", kChristmas, {}},
      {"\"%dpast %DTOKEN\",1/1/2025,old.txt", kChristmas, {}},
      {"\"%hRemain\",24/12/2024,old.txt", kChristmas, {}},
      {"\"%MPAST\",26/12/2024,old.txt", kChristmas, {}},
      {"\"%DREMAINDER\",24/12/2024,old.txt", kChristmas, {}},
  };
  for (const CountdownCase& c : cases)
    checkCase(c);
}

// The first character after the spaces opens the template, be it a quote, [ or ;, and the next
// double quote closes it; the rest up to the comma is dropped. The indented ; line thus has an
// empty template and empties f.txt. The file name keeps its own commas, and 31/2/2024 rolls over
// to 2 March, hence 0 days.
TEST(CountdownEntries, LineSyntax) {
  const CountdownCase cases[] = {
      {"\"He said %quote%dpast%Quote\",20/12/2024,q.txt",
       kChristmas,
       {{"q.txt", "He said \"5\"\r\n"}}},
      {"  [%DPAST\" ignored text ,20/12/2024 ,  my notes, daily.txt  ",
       kChristmas,
       {{"my notes, daily.txt", "5\r\n"}}},
      {"\"commas, stay, text\",\t1/1/2025,c.txt",
       kChristmas,
       {{"c.txt", "commas, stay, text\r\n"}}},
      {"\"\",1/1/2025,empty.txt", kChristmas, {{"empty.txt", ""}}},
      {"  ;\"x\",1/1/2025,f.txt", kChristmas, {{"f.txt", ""}}},
      {"\"%DPAST\",31/2/2024,f.txt", {2024, 3, 2, 12}, {{"f.txt", "0\r\n"}}},
      {"\"x\",1/1/2025", kChristmas, {}},
      {"\"x\" 1/1/2025,out.txt", kChristmas, {}},
      {"   ", kChristmas, {}},
      {"\"no closing quote,1/1/2025,x.txt", kChristmas, {}},
      {"\"x\",1/1,x.txt", kChristmas, {}},
      {"\"x\",1 /1/2025,x.txt", kChristmas, {}},
  };
  for (const CountdownCase& c : cases)
    checkCase(c);
}

TEST(CountdownEntries, FarDatesWrapWithoutFailing) {
  // Day counts of dates millions of years away wrap around in 32 bits; the words never refuse.
  testing::ProgramRun run =
      runProgram(kChristmas, {{"dates.ctl",
                               "\"%DTOKEN %HTOKEN %MTOKEN\",1/1/-2147483648,far.txt\r\n"
                               "\"%DTOKEN %HTOKEN %MTOKEN\",31/12/2147483647,far.txt\r\n"
                               "\"%DTOKEN\",-2147483648/-2147483648/2000,far.txt\r\n"},
                              {"periods.ctl", ""}});
  EXPECT_EQ(run.exitStatus, 0);
  // Only the presence of the file is checked; which words it holds depends on how the counts wrap.
  ASSERT_EQ(run.outputFiles.count("far.txt"), 1u);
}

}  // namespace
}  // namespace ostrel
