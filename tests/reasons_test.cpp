// Each refusal says its own cause and each warning names what is probably wrong: a line in, the
// line on standard output and the lines on standard error out.
#include <gtest/gtest.h>

#include <string>

#include "support/banner.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

constexpr ClockReading kClock{2024, 12, 25, 9};

const std::string kCountdownShape =
    "; a line of dates.ctl is \"template\",day/month/year,file name";
const std::string kPeriodShape =
    "; a line of periods.ctl is \"template\" \"bm\",width,first day,last day,file name";

struct ReasonCase {
  const char* file;  // "dates.ctl" or "periods.ctl"
  std::string line;
  bool refused;
  std::string reasons;  // what follows "FILE:1: ", one per line
};

void expectReasons(const ReasonCase& c) {
  SCOPED_TRACE(c.line);
  const bool dates = std::string(c.file) == "dates.ctl";
  testing::ProgramRun run = testing::runProgram(
      kClock,
      {{"dates.ctl", dates ? c.line + "\r\n" : ""}, {"periods.ctl", dates ? "" : c.line + "\r\n"}});
  std::string message;
  if (c.refused) {
    message = std::string(dates ? "Wrong format or date" : "Wrong format or period") +
              " at line 1 in " + c.file + ".\r\n";
  }
  EXPECT_EQ(run.standardOutput, std::string(testing::kBanner) + message);
  EXPECT_EQ(run.exitStatus, c.refused ? (dates ? 2 : 4) : 0);
  std::string expected;
  std::size_t start = 0;
  while (start < c.reasons.size()) {
    std::size_t end = c.reasons.find('\n', start);
    expected += std::string(c.file) + ":1: " + c.reasons.substr(start, end - start) + "\n";
    start = end == std::string::npos ? c.reasons.size() : end + 1;
  }
  EXPECT_EQ(run.standardError, expected);
}

TEST(Reasons, EveryRefusalOfACountdownSaysItsCause) {
  const ReasonCase cases[] = {
      {"dates.ctl", "\"no closing quote,1/1/2025,x.txt", true,
       "the template has no closing double quote" + kCountdownShape},
      {"dates.ctl", "   ", true,
       "the line holds nothing but spaces; delete it, or begin it with ; to make it a comment"},
      {"dates.ctl", "\"x\" 1/1/2025 out.txt", true,
       "there is no comma after the template" + kCountdownShape},
      {"dates.ctl", "\"x\" 1/1/2025,out.txt", true,
       "the line ends after 'out.txt' without the comma that ends the date and begins the file "
       "name" +
           kCountdownShape},
      {"dates.ctl", "\"x\",,x.txt", true,
       "the date is empty; write it as day/month/year, such as 25/12/2026"},
      {"dates.ctl", "\"x\",1/1,x.txt", true,
       "the date '1/1' is not day/month/year; it needs two / between three numbers"},
      {"dates.ctl", "\"x\",1//2025,x.txt", true,
       "the month is missing in the date '1//2025'; write it as day/month/year, such as "
       "25/12/2026"},
      {"dates.ctl", "\"x\", 1 /1/2025,x.txt", true,
       "the day '1 ' of the date ' 1 /1/2025' is not a whole number"},
      {"dates.ctl", "\"x\",1/x/2025,x.txt", true,
       "the month 'x' of the date '1/x/2025' has no digits; write a whole number there"},
      {"dates.ctl", "\"x\",1/1/99999999999,x.txt", true,
       "the year '99999999999' of the date '1/1/99999999999' is too large; it must lie from "
       "-2147483648 to 2147483647"},
      {"dates.ctl", "\"%DREMAIN left\",20/12/2024,x.txt", true,
       "the date 20/12/2024 has passed, and %DREMAIN counts only towards a date still to come"},
      {"dates.ctl", "\"%mremain\",1/1/2000,x.txt", true,
       "the date 1/1/2000 has passed, and %MREMAIN counts only towards a date still to come"},
      {"dates.ctl", "\"%hpast since\",1/1/2030,x.txt", true,
       "the date 1/1/2030 is still to come, and %HPAST counts only from a date that has passed"},
      {"dates.ctl", "\"x\",1/1/2025,name" + std::string(250, 'n'), true,
       "the line runs on past byte 255, where every line is cut, so its file name would be cut "
       "short; shorten the template or the file name"},
  };
  for (const ReasonCase& c : cases)
    expectReasons(c);
}

TEST(Reasons, EveryRefusalOfAPeriodSaysItsCause) {
  const ReasonCase cases[] = {
      {"periods.ctl", "\"no quote", true,
       "the template has no closing double quote" + kPeriodShape},
      {"periods.ctl", "\"a\",10,1/3/0,31/3/0,x.txt", true,
       "there is no double quote after the template to open the bar glyphs" + kPeriodShape},
      {"periods.ctl", "\"a\" \"..\"", true,
       "there is no comma after the bar glyphs" + kPeriodShape},
      {"periods.ctl", "\"a\" \"..\",10", true,
       "there is no comma after the bar width '10'" + kPeriodShape},
      {"periods.ctl", "\"a\" \"..\",ten,1/1/0,31/12/0,x.txt", true,
       "the bar width 'ten' is not a whole number"},
      {"periods.ctl", "\"a\" \"..\",,1/3/0,31/3/0,x.txt", true,
       "the bar width is empty; write a whole number there"},
      {"periods.ctl", "\"a\" \"..\",99999999999,1/3/0,31/3/0,x.txt", true,
       "the bar width '99999999999' is too large; it must lie from -2147483648 to 2147483647"},
      {"periods.ctl", "\"a\" \"..\",10,1/3/0", true,
       "there is no comma after the first day '1/3/0'" + kPeriodShape},
      {"periods.ctl", "\"a\" \"..\",10,1/3,31/3/0,x.txt", true,
       "the first day '1/3' is not day/month/year; it needs two / between three numbers"},
      {"periods.ctl", "\"a\" \"..\",10,1/3/0,31/3/0", true,
       "there is no comma after the last day '31/3/0'" + kPeriodShape},
      {"periods.ctl", "\"a\" \"..\",10,1/3/0,31/x/0,x.txt", true,
       "the month 'x' of the last day '31/x/0' has no digits; write a whole number there"},
  };
  for (const ReasonCase& c : cases)
    expectReasons(c);
}

TEST(Reasons, LinesThatAreProbablyNotMeantAreWarnedAbout) {
  const ReasonCase cases[] = {
      {"dates.ctl", "x\"no quote\",1/1/2000,a.txt", false,
       "the line does not start with a double quote, so its first byte 'x' is dropped as if it "
       "were one; begin the template with \""},
      {"dates.ctl", "\"%DREMIAN %DTOKEN\",1/1/2026,a.txt", false,
       "%DREMIAN is no macro of dates.ctl, so it stays in the text as it is; check its spelling"},
      {"dates.ctl", "\\x\",1/1/2000,a.txt", false,
       "the line does not start with a double quote, so its first byte '\\\\' is dropped as if it "
       "were one; begin the template with \""},
      {"dates.ctl", "\"%DPAST\",31/2/2024,a.txt", false,
       "the date 31/2/2024 is not in the calendar, so it counts as 2/3/2024"},
      {"dates.ctl", "\"%DPAST\",1/13/2023,a.txt", false,
       "the date 1/13/2023 is not in the calendar, so it counts as 1/1/2024"},
      {"dates.ctl", "\"%DPAST\",25/12/24,a.txt", false,
       "the year 24 of the date 25/12/24 is taken as it stands, not as a year of this century; "
       "write the year in full, such as 2026"},
      {"periods.ctl", "\"%DTOKEN %dremian\" \"..\",10,1/1/0,31/12/0,p.txt", false,
       "%DTOKEN is no macro of periods.ctl, so it stays in the text as it is; check its spelling\n"
       "%dremian is no macro of periods.ctl, so it stays in the text as it is; check its "
       "spelling"},
      {"periods.ctl", "\"[%PROGRESS1]\" \"-\xE2\x96\x88\",10,1/1/0,31/12/0,p.txt", false,
       "the bar glyphs look like the start of a UTF-8 character, but a glyph is one byte; write "
       "the control file in code page 866, where each shade and block character is one byte"},
      // Not warned about: glyphs of code page 866, and a period outside today (it still may be
      // misspelt, so that is warned about).
      {"periods.ctl", "\"[%PROGRESS1]\" \"\xB0\xDB\",10,1/1/0,31/12/0,p.txt", false, ""},
      {"periods.ctl", "\"%DPAS\" \"..\",10,1/6/0,31/8/0,p.txt", false, ""},
      {"periods.ctl", "\"%DPASTE 100%\" \"..\",10,1/1/0,31/12/0,p.txt", false, ""},
      {"periods.ctl", "\"%QOUTE\" \"..\",10,1/6/0,31/8/0,p.txt", false,
       "%QOUTE is no macro of periods.ctl, so it stays in the text as it is; check its spelling"},
      {"periods.ctl", "\"[%PROGRESS2]\" \"-\xE2\x96\x88\",10,1/6/0,31/8/0,p.txt", false,
       "the bar glyphs look like the start of a UTF-8 character, but a glyph is one byte; write "
       "the control file in code page 866, where each shade and block character is one byte"},
  };
  for (const ReasonCase& c : cases)
    expectReasons(c);
}

}  // namespace
}  // namespace ostrel
