// "periods.ctl" end to end: a control line and a fixed clock in, output files out, as bytes.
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

// 15 March 2024 at hour 10. Every expected count, percentage and bar below is worked out from this
// reading, unless a case passes its own, so changing it changes nearly all of them.
constexpr ClockReading kIdesOfMarch{2024, 3, 15, 10};

// One control line with its outcome. A line can end in three ways: refused, accepted with a file
// written, or accepted with nothing written because its period is not running.
struct PeriodCase {
  std::string line;
  ClockReading clock;
  // Decides both the expected message and the exit status, 4 or 0.
  bool refused;
  // The complete set of output files. Empty means that the run must write none.
  Files files;
};

const PeriodCase kAccepted = {"", kIdesOfMarch, false, {}};

// Runs the line as the whole of periods.ctl. The comparison is of entire output and of the entire
// file map, so an extra message or an unexpected file fails the case too.
void checkCase(const PeriodCase& c) {
  SCOPED_TRACE(c.line);
  // An empty dates.ctl is supplied so that the status reflects the period line alone; without that
  // file the run ends with 8, as the last test shows.
  testing::ProgramRun run =
      runProgram(c.clock, {{"dates.ctl", ""}, {"periods.ctl", c.line + "\r\n"}});
  std::string messages =
      c.refused ? "Wrong format or period at line 1 in periods.ctl.\r\n" : std::string();
  EXPECT_EQ(run.standardOutput, std::string(testing::kBanner) + messages);
  EXPECT_EQ(run.exitStatus, c.refused ? 4 : 0);
  EXPECT_EQ(run.outputFiles, c.files);
}

// With an empty `files` this states that the line is valid but its period does not hold on
// `clock`: no file, no message, status 0.
PeriodCase accepted(std::string line, Files files, ClockReading clock = kIdesOfMarch) {
  return {std::move(line), clock, false, std::move(files)};
}

PeriodCase refused(std::string line) {
  return {std::move(line), kIdesOfMarch, true, {}};
}

// Today counts as elapsed in the percentage but not in %DPAST: 1 January to 15 March is 75 of 366
// days, 20.49%, yet 74 days past. Hours add the clock's hour: 74 * 24 + 10 = 1786 past, 291 * 24 -
// 10 = 6974 remaining. Zero or negative months and years are relative to the clock, so 25/-1/0 is
// 25 February, and day 99 of December acts as the 31st.
TEST(PeriodEntries, PercentBarsAndCounts) {
  // %PROGRESS1 fills cells up to today, %PROGRESS2 marks one cell. One day of 31 at width 10 gives
  // 0.32 cells but still shows one. Exact halves do not all go the same way: 7 of 8 days at width
  // 60 is 52.5 and gives 53, while 1 of 4 at width 10 is 2.5 and gives 2. At width 300 the fill is
  // 61 cells, reckoned from 300, and the text is then cut at 255 bytes, which drops the second
  // bar.
  const PeriodCase cases[] = {
      accepted("\"Year %PERCENTS% [%PROGRESS1]\" \"-#\",20,1/1/0,31/12/0,year.txt",
               {{"year.txt", "Year 20.49% [####----------------]\r\n"}}),
      accepted("\"Day %DPAST of the year, %DREMAIN %DRTOKEN left\" \"..\",10,1/1/0,99/12/0,y.txt",
               {{"y.txt", "Day 74 of the year, 291 " DAY_ONE " left\r\n"}}),
      accepted("\"%MPAST %MPTOKEN and %HPAST %HPTOKEN since New Year\" \"..\",10,1/1/0,31/12/0,"
               "ny.txt",
               {{"ny.txt", "2 " MONTH_FEW " and 1786 " HOUR_MANY " since New Year\r\n"}}),
      accepted("\"%HPAST %HPTOKEN %HREMAIN %HRTOKEN %DPAST %DPTOKEN %DREMAIN %DRTOKEN %MPAST "
               "%MPTOKEN %MREMAIN %MRTOKEN\" \"..\",10,1/1/0,31/12/0,all.txt",
               {{"all.txt", "1786 " HOUR_MANY " 6974 " HOUR_FEW " 74 " DAY_FEW " 291 " DAY_ONE
                            " 2 " MONTH_FEW " 9 " MONTH_MANY "\r\n"}}),
      accepted("\"School year: %PERCENTS%, %PROGRESS2\" \"._\",10,1/9/-1,31/5/0,school.txt",
               {{"school.txt", "School year: 71.90%, ......_...\r\n"}}),
      accepted("\"School year: %PERCENTS%, %PROGRESS2\" \"._\",10,1/9/-1,31/5/0,school.txt", {},
               {2024, 9, 1, 10}),
      accepted("\"Next bill in %DREMAIN %DRTOKEN (%HREMAIN %HRTOKEN)\" \"..\",10,25/-1/0,24/0/0,"
               "bill.txt",
               {{"bill.txt", "Next bill in 9 " DAY_MANY " (206 " HOUR_MANY ")\r\n"}}),
      accepted("\"First day: %PERCENTS [%PROGRESS1] [%PROGRESS2]\" \".#\",10,15/3/0,14/4/0,f.txt",
               {{"f.txt", "First day: 3.23 [#.........] [#.........]\r\n"}}),
      accepted("\"First day: %DPAST %DPTOKEN, %HPAST %HPTOKEN\" \".#\",10,15/3/0,14/4/0,f.txt",
               {{"f.txt", "First day: 0 " DAY_MANY ", 10 " HOUR_MANY "\r\n"}}),
      accepted("\"Last day: %PERCENTS [%PROGRESS1] [%PROGRESS2]\" \".#\",10,1/3/0,15/3/0,l.txt",
               {{"l.txt", "Last day: 100.00 [##########] [.........#]\r\n"}}),
      accepted("\"Last day: %DREMAIN %DRTOKEN, %HREMAIN %HRTOKEN\" \".#\",10,1/3/0,15/3/0,l.txt",
               {{"l.txt", "Last day: 0 " DAY_MANY ", 0 " HOUR_MANY "\r\n"}}),
      accepted("\"%PERCENTS %PROGRESS1\" \"-#\",60,9/3/0,16/3/0,tie.txt",
               {{"tie.txt", "87.50 " + std::string(53, '#') + std::string(7, '-') + "\r\n"}}),
      accepted("\"%PERCENTS %PROGRESS1\" \".#\",10,15/3/0,18/3/0,quarter.txt",
               {{"quarter.txt", "25.00 ##........\r\n"}}),
      accepted("\"[%PROGRESS1]\" \" *\",5,1/3/0,31/3/0,g.txt", {{"g.txt", "[**   ]\r\n"}}),
      accepted("\"%PROGRESS1%PROGRESS2\" \"ab\",4,1/3/0,31/3/0,x.txt", {{"x.txt", "bbaaabaa\r\n"}}),
      accepted("\"%percents|%Progress1|%dpast\" \"ab\",3,14/3/0,16/3/0,c.txt",
               {{"c.txt", "66.67|bba|1\r\n"}}),
      accepted("\"%QUOTE%percents%%QUOTE %DPTOKEN\" \"..\",10,1/3/0,31/3/0,q.txt",
               {{"q.txt", "\"48.39%\" %DPTOKEN\r\n"}}),
      // A bar of "%" glyphs brings in a %QUOTE, which is filled all the same.
      accepted("\"%PROGRESS2QUOTE\" \"%x\",3,1/3/0,31/3/0,b.txt", {{"b.txt", "x%\"\r\n"}}),
      accepted("\"%PROGRESS1 %PROGRESS1\" \"-#\",300,1/1/0,31/12/0,wide.txt",
               {{"wide.txt", std::string(61, '#') + std::string(194, '-') + "\r\n"}}),
  };
  for (const PeriodCase& c : cases)
    checkCase(c);
}

TEST(PeriodEntries, LineSyntaxAndPeriodsThatDoNotHold) {
  // Text between the quoted parts and the next comma is skipped, which is why "junk" passes while
  // `".."10,` is refused: the 10 is skipped and 1/3/0 lands where the width belongs. A file name
  // keeps inner commas and loses outer spaces. An empty template makes an empty file, without even
  // a line end.
  const PeriodCase cases[] = {
      accepted("   \"Spaces\" junk \"ab\" more junk ,  7 , 1/3/2024 , 31/3/2024 ,  my notes, "
               "March.txt  ",
               {{"my notes, March.txt", "Spaces\r\n"}}),
      accepted("\"[%PROGRESS1]\" \",\"\",5,1/1/0,31/12/0,glyphs.txt",
               {{"glyphs.txt", "[\",,,,]\r\n"}}),
      accepted("\"Summer %PERCENTS\" \"..\",10,1/6/0,31/8/0,summer.txt", {}),
      accepted("\"%PERCENTS\" \"..\",10,20/3/2024,10/3/2024,rev.txt", {}),
      accepted("\"%PERCENTS\" \"..\",10,1/1/2023,31/12/2023,past.txt", {}),
      accepted("\"\" \"..\",10,1/3/0,31/3/0,empty.txt", {{"empty.txt", ""}}),
      accepted("\"a\" \"..\",-5,1/3/0,31/3/0,neg.txt", {{"neg.txt", "a\r\n"}}),
      accepted("\"[%PROGRESS1][%PROGRESS2]\" \"-#\",0,1/3/0,31/3/0,zero.txt",
               {{"zero.txt", "[][]\r\n"}}),
      refused("\"Bad width\" \"..\",ten,1/1/0,31/12/0,x.txt"),
      refused("\"a\" \"..\",,1/3/0,31/3/0,x.txt"),
      refused("\"a\" \"..\",10,1/3,31/3/0,x.txt"),
      refused("\"a\" \"..\",10,1/3/0,31/3/0"),
      refused("\"a\",10,1/3/0,31/3/0,x.txt"),
      refused("\"a\" \"..\"10,1/3/0,31/3/0,x.txt"),
      refused("\"a\" \"."),
      refused("\"a\" \"..\",10,1/3/0,31/3/x,x.txt"),
  };
  for (const PeriodCase& c : cases)
    checkCase(c);
}

TEST(PeriodEntries, LinesOfOneFileKeepTheirOrder) {
  // Both lines name year.txt, and the second is appended to what the first wrote in the same run.
  testing::ProgramRun run = runProgram(
      kIdesOfMarch, {{"periods.ctl",
                      "\"Year %PERCENTS% [%PROGRESS1]\" \"-#\",20,1/1/0,31/12/0,year.txt\r\n"
                      "\"Day %DPAST of the year, %DREMAIN %DRTOKEN left\" "
                      "\"..\",10,1/1/0,99/12/0,year.txt\r\n"}});
  // Comes from the absent dates.ctl, not from the lines, which are both accepted.
  EXPECT_EQ(run.exitStatus, 8);
  EXPECT_EQ(run.outputFiles, (Files{{"year.txt",
                                     "Year 20.49% [####----------------]\r\n"
                                     "Day 74 of the year, 291 " DAY_ONE " left\r\n"}}));
}

}  // namespace
}  // namespace ostrel
