// Each refusal says its own cause and each warning names what is probably wrong: a line in, the
// line on standard output and the lines on standard error out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/banner.h"
#include "support/program_run.h"
#include "text/code_page_866.h"

namespace ostrel {
namespace {

// Every run sees 25 December 2024, because the tables depend on which side of that day a date
// falls: 20/12/2024 has passed by five days, so %DREMAIN refuses it, while 1/1/2030 is still to
// come, so %HPAST refuses that. Moving the clock can turn an accepted case into a refused one:
// "%DREMIAN %DTOKEN" with 1/1/2026 is expected to draw only a spelling warning.
constexpr ClockReading kClock{2024, 12, 25, 9};

// Added where the structure of the line is broken, by a missing quote or comma, and left out where
// one field is bad and the message says how to write that field. It begins with "; " so that it
// joins straight onto the cause.
const std::string kCountdownShape =
    "; a line of dates.ctl is \"template\",day/month/year,file name";
// The counterpart for periods.ctl, with the two glyph bytes, the bar width and a pair of days in
// place of the single date. Both texts are spelled out here, so a change of wording in the program
// has to be repeated in this test.
const std::string kPeriodShape =
    "; a line of periods.ctl is \"template\" \"bm\",width,first day,last day,file name";

// One control line and what a run must say about it. The tables fill it by position, so the order
// of the fields matters. With refused false, the reasons are warnings about a line that is still
// accepted; with refused false and no reasons, the case proves that the line passes in silence.
struct ReasonCase {
  const char* file;  // "dates.ctl" or "periods.ctl"
  // Without its line end: expectReasons adds the CR LF, and a second line in here would not fit
  // the fixed line number 1 in the expected messages.
  std::string line;
  // Chooses both the sentence expected on standard output and the exit status; the reasons are
  // compared in the same way whether it is true or false.
  bool refused;
  std::string reasons;  // what follows "FILE:1: ", one per line
};

// Runs the program with the case's line as the only line of its control file, then compares
// standard output, exit status and standard error in full. The checks are EXPECT, not ASSERT, so
// one mismatch hides neither the other two results nor the cases after it.
void expectReasons(const ReasonCase& c) {
  // All cases fail at the same few EXPECT lines, so the trace is what tells which control line was
  // being tried.
  SCOPED_TRACE(c.line);
  // Made a std::string first because == between a const char* and a literal would compare
  // addresses, not text. Any name other than dates.ctl is handled as periods.ctl.
  const bool dates = std::string(c.file) == "dates.ctl";
  // The other control file is present but empty. Leaving it out would bring in the report of a
  // file that can't be opened, which none of the expectations below allow for.
  testing::ProgramRun run = testing::runProgram(
      kClock,
      {{"dates.ctl", dates ? c.line + "\r\n" : ""}, {"periods.ctl", dates ? "" : c.line + "\r\n"}});
  std::string message;
  if (c.refused) {
    message = std::string(dates ? "Wrong format or date" : "Wrong format or period") +
              " at line 1 in " + c.file + ".\r\n";
  }
  // For an accepted line the message is still empty, so the banner must stand alone: a warning may
  // not leak into standard output.
  EXPECT_EQ(run.standardOutput, std::string(testing::kBanner) + message);
  // A refused countdown gives 2 and a refused period 4, so the status tells which file was at
  // fault. Warnings leave it at 0.
  EXPECT_EQ(run.exitStatus, c.refused ? (dates ? 2 : 4) : 0);
  std::string expected;
  std::size_t start = 0;
  // Puts the file and line number before each reason. For "a\nb" the first pass finds the break at
  // 1, adds "a" and moves start to 2; the second finds no break, adds "b" and sets start to the
  // size, 3, which ends the loop. Empty reasons never enter it, so expected stays empty.
  while (start < c.reasons.size()) {
    std::size_t end = c.reasons.find('\n', start);
    // When no break is left, end is npos and end - start is a huge count, which substr cuts down
    // to what remains of the text. The line end is a bare LF, unlike the CR LF of standard output.
    expected += std::string(c.file) + ":1: " + c.reasons.substr(start, end - start) + "\n";
    start = end == std::string::npos ? c.reasons.size() : end + 1;
  }
  // The whole text is compared, so an extra warning, a missing one or two in the wrong order fails
  // as surely as a wrong word.
  EXPECT_EQ(run.standardError, expected);
}

// Each line here must be refused with exactly one line of reasons, even where two things are
// wrong: for 1/7/27 the passed date and the short year are joined by a semicolon. The macro is
// named in capitals however it was typed, so %mremain is reported as %MREMAIN.
TEST(Reasons, EveryRefusalOfACountdownSaysItsCause) {
  // Text between the template and its comma is skipped, which is why "x" note,1/1/2025 gets as far
  // as the date and fails only for want of a file name, while "x" 1/1/2025,out.txt loses its date.
  // In the last case 13 bytes come before the file name and the name has 254, 267 in all, so it
  // runs past the cut at byte 255.
  const ReasonCase cases[] = {
      {"dates.ctl", "\"no closing quote,1/1/2025,x.txt", true,
       "the template has no closing double quote" + kCountdownShape},
      {"dates.ctl", "   ", true,
       "the line holds nothing but spaces; delete it, or begin it with ; to make it a comment"},
      {"dates.ctl", "\"x\" 1/1/2025 out.txt", true,
       "there is no comma after the template" + kCountdownShape},
      {"dates.ctl", "\"x\" note,1/1/2025", true,
       "the line ends after '1/1/2025' without the comma that ends the date and begins the file "
       "name" +
           kCountdownShape},
      // A date right after the template is skipped up to the comma that was meant to end it.
      {"dates.ctl", "\"x\" 1/1/2025,out.txt", true,
       "there is no comma between the template and the date '1/1/2025', so the date was skipped "
       "as text that follows the template; put a comma after the template's closing double "
       "quote"},
      {"dates.ctl", "\"In %DREMAIN %DTOKEN\"1/7/2027,a.txt", true,
       "there is no comma between the template and the date '1/7/2027', so the date was skipped "
       "as text that follows the template; put a comma after the template's closing double "
       "quote"},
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
      {"dates.ctl", "\"%DREMAIN\",1/7/27,x.txt", true,
       "the date 1/7/27 has passed, and %DREMAIN counts only towards a date still to come; the "
       "year 27 of the date 1/7/27 is taken as it stands, not as a year of this century; write "
       "the year in full, such as 2027"},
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

// The same check for periods.ctl, whose lines have more fields to get out of step. A first day or
// last day is faulted in the words used for a countdown's date, but under its own name, so the
// reader knows which of the two to mend.
TEST(Reasons, EveryRefusalOfAPeriodSaysItsCause) {
  // In the "#" case the two glyph bytes are # and the closing quote; the comma is then dropped
  // where that quote should stand, 20 is skipped up to the next comma, and 1/1/0 lands in the
  // width. The message must explain that shift rather than just call 1/1/0 a bad number. The
  // escape byte in another width is expected as the visible text \x1B, so that it can't act on a
  // terminal.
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
      {"periods.ctl", "\"a\" \"..\",\x1B[2J,1/1/0,31/12/0,x.txt", true,
       "the bar width '\\x1B[2J' is not a whole number"},
      // A glyph field that is not closed where it should be takes the comma before the width.
      {"periods.ctl", "\"Year %PERCENTS\" \"#\",20,1/1/0,31/12/0,y.txt", true,
       "the bar glyphs \"#\" are one byte, but a bar takes two, such as \"-#\": the closing "
       "double quote was taken as the second glyph, so the width '20' was skipped and '1/1/0' "
       "read as the width"},
      {"periods.ctl", "\"a\" \"-#,20,1/1/0,31/12/0,x.txt", true,
       "the bar glyphs '-#' have no closing double quote, so the comma after them was dropped in "
       "its place, the width '20' was skipped and '1/1/0' read as the width; write them as "
       "\"-#\""},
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

// All these lines are accepted: the exit status is 0 and standard output holds the banner alone.
// Cases with empty reasons mark where a warning must stop. "###" is warned about when the template
// draws a bar and passes when it has none, and %DPASTE passes because a whole macro name, %DPAST,
// begins it.
TEST(Reasons, LinesThatAreProbablyNotMeantAreWarnedAbout) {
  // Several warnings come in the order of the template: %H lists four names it could begin, then
  // %hp only two. Dates are carried over: February 2024 has 29 days, so 31/2/2024 is 2/3/2024, and
  // month 13 of 2023 is January 2024. In the first UTF-8 case the four bytes D0 94 D0 BE must show
  // as four characters, one for each byte, with E2 95 A8 standing for each D0.
  const ReasonCase cases[] = {
      {"dates.ctl", "x\"no quote\",1/1/2000,a.txt", false,
       "the line does not start with a double quote, so its first byte 'x' is dropped as if it "
       "were one; begin the template with \""},
      {"dates.ctl", "\"%DREMIAN %DTOKEN\",1/1/2026,a.txt", false,
       "%DREMIAN is no macro of dates.ctl, so it stays in the text as it is; check its spelling"},
      {"dates.ctl", "\"%DPAST\",31/2/2024,a.txt", false,
       "the date 31/2/2024 is not in the calendar, so it counts as 2/3/2024"},
      {"dates.ctl", "\"%DPAST\",1/13/2023,a.txt", false,
       "the date 1/13/2023 is not in the calendar, so it counts as 1/1/2024"},
      {"dates.ctl", "\"%DPAST\",25/12/24,a.txt", false,
       "the year 24 of the date 25/12/24 is taken as it stands, not as a year of this century; "
       "write the year in full, such as 2024"},
      {"dates.ctl", "\\x\",1/1/2000,a.txt", false,
       "the line does not start with a double quote, so its first byte '\\\\' is dropped as if it "
       "were one; begin the template with \""},
      {"dates.ctl", "\"%DREM %DTOKEN\",1/1/2026,a.txt", false,
       "%DREM is only the beginning of %DREMAIN, so it stays in the text as it is; write the "
       "whole name"},
      {"dates.ctl", "\"x\",1/1/2000,march8.txt ; my note", false,
       "the file name 'march8.txt ; my note' holds ' ;', but a comment is a whole line that "
       "starts with ;, so what follows is part of the name; put the note on a line of its own"},
      // "До 8 Марта" typed in UTF-8, which shows as it would beside code page 866 words.
      {"dates.ctl",
       "\"\xD0\x94\xD0\xBE 8 \xD0\x9C\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0 %DREMAIN "
       "%DTOKEN\",8/3/2025,a.txt",
       false,
       "the template holds UTF-8 Cyrillic ('\xD0\x94\xD0\xBE'), which is written as it stands "
       "beside the code page 866 words and so shows as "
       "'\xE2\x95\xA8\xD0\xA4\xE2\x95\xA8\xE2\x95\x9B'; "
       "convert the file to code page 866: iconv -f UTF-8 -t CP866 dates.ctl >dates.ctl.866 && "
       "mv dates.ctl.866 dates.ctl"},
      {"periods.ctl", "\"%DTOKEN %dremian\" \"..\",10,1/1/0,31/12/0,p.txt", false,
       "%DTOKEN is no macro of periods.ctl, so it stays in the text as it is; check its spelling\n"
       "%dremian is no macro of periods.ctl, so it stays in the text as it is; check its "
       "spelling"},
      {"periods.ctl", "\"[%PROGRESS1]\" \"-\xE2\x96\x88\",10,1/1/0,31/12/0,p.txt", false,
       "the bar glyphs look like the start of a UTF-8 character, but a glyph is one byte; write "
       "the control file in code page 866, where each shade and block character is one byte"},
      // Not warned about: glyphs of code page 866; names that stand, with letters after them.
      {"periods.ctl", "\"[%PROGRESS1]\" \"\xB0\xDB\",10,1/1/0,31/12/0,p.txt", false, ""},
      {"periods.ctl", "\"%DPASTE 100%\" \"..\",10,1/1/0,31/12/0,p.txt", false, ""},
      // A period outside today may still be misspelt, or its name cut short.
      {"periods.ctl", "\"%DPAS\" \"..\",10,1/6/0,31/8/0,p.txt", false,
       "%DPAS is only the beginning of %DPAST, so it stays in the text as it is; write the whole "
       "name"},
      {"periods.ctl", "\"Year %PERCENT% [%PROGRESS]\" \"-#\",20,1/1/0,31/12/0,y.txt", false,
       "%PERCENT is only the beginning of %PERCENTS, so it stays in the text as it is; write the "
       "whole name\n"
       "%PROGRESS is only the beginning of %PROGRESS1 or %PROGRESS2, so it stays in the text as "
       "it is; write the whole name"},
      {"periods.ctl", "\"%H and %hp\" \"..\",10,1/1/0,31/12/0,p.txt", false,
       "%H is only the beginning of %HPAST, %HPTOKEN, %HREMAIN or %HRTOKEN, so it stays in the "
       "text as it is; write the whole name\n"
       "%hp is only the beginning of %HPAST or %HPTOKEN, so it stays in the text as it is; write "
       "the whole name"},
      {"periods.ctl", "\"[%PROGRESS1]\" \"###\",10,1/1/0,31/12/0,p.txt", false,
       "the bar glyphs '###' hold 3 bytes, but a bar takes two, the one that fills it and the one "
       "that marks it; what follows '##' is dropped"},
      {"periods.ctl", "\"no bar\" \"###\",10,1/1/0,31/12/0,p.txt", false, ""},
      {"periods.ctl", "\"x\" \"..\",1,1/3/0,31/3/0,march8.txt ; my note", false,
       "the file name 'march8.txt ; my note' holds ' ;', but a comment is a whole line that "
       "starts with ;, so what follows is part of the name; put the note on a line of its own"},
      {"periods.ctl", "\"\xD0\x93\xD0\xBE\xD0\xB4 %PERCENTS%\" \"..\",10,1/1/0,31/12/0,y.txt",
       false,
       "the template holds UTF-8 Cyrillic ('\xD0\x93\xD0\xBE\xD0\xB4'), which is written as it "
       "stands beside the code page 866 words and so shows as "
       "'\xE2\x95\xA8\xD0\xA3\xE2\x95\xA8\xE2\x95\x9B\xE2\x95\xA8\xE2\x94\xA4'; convert the file "
       "to code page 866: iconv -f UTF-8 -t CP866 periods.ctl >periods.ctl.866 && mv "
       "periods.ctl.866 periods.ctl"},
      // Months above 12; days above 31 are the last day of their month.
      {"periods.ctl", "\"x\" \"..\",1,1/13/0,99/13/0,x.txt", false,
       "the month 13 of the first day 1/13/0 is above 12, so it counts on into the year after: "
       "month 13 is January, 14 February\n"
       "the month 13 of the last day 99/13/0 is above 12, so it counts on into the year after: "
       "month 13 is January, 14 February\n"
       "the period from 1/13/0 to 99/13/0 never holds, so its file is never written"},
      {"periods.ctl", "\"x\" \"..\",1,99/2/0,99/0/0,x.txt", false, ""},
      // Periods that hold on no day at all, and one that holds only from 2061 on.
      {"periods.ctl", "\"x\" \"..\",1,1/9/2026,1/9/2025,x.txt", false,
       "the period from 1/9/2026 to 1/9/2025 never holds, so its file is never written"},
      {"periods.ctl", "\"x\" \"..\",1,8/3/0,8/3/-1,x.txt", false,
       "the period from 8/3/0 to 8/3/-1 never holds, so its file is never written"},
      {"periods.ctl", "\"Summer\" \"..\",1,1/6/0,31/5/0,x.txt", false,
       "the period from 1/6/0 to 31/5/0 never holds, so its file is never written"},
      {"periods.ctl", "\"Retired\" \"..\",1,2/6/2061,31/12/0,retirement.txt", false, ""},
      {"periods.ctl", "\"%QOUTE\" \"..\",10,1/6/0,31/8/0,p.txt", false,
       "%QOUTE is no macro of periods.ctl, so it stays in the text as it is; check its spelling"},
      {"periods.ctl", "\"[%PROGRESS2]\" \"-\xE2\x96\x88\",10,1/6/0,31/8/0,p.txt", false,
       "the bar glyphs look like the start of a UTF-8 character, but a glyph is one byte; write "
       "the control file in code page 866, where each shade and block character is one byte"},
  };
  for (const ReasonCase& c : cases)
    expectReasons(c);
}

// Russian in code page 866 often forms well-formed UTF-8 by chance ("\xA2\xE1\xA5\xA3\xAE" holds
// E1 A5 A3), but never the two-byte Cyrillic of UTF-8, which starts with D0 or D1: templates
// of these words, one against the other too, are not warned about, and each of them typed in
// UTF-8 is.
TEST(Reasons, RussianInCodePage866IsNotTakenForUtf8) {
  // The order counts, since neighbours are joined into templates below, and at least three words
  // are needed to form one. A new word adds one template to each of the three control texts. Keep
  // words short: a Cyrillic letter takes two bytes in UTF-8, and a converted line that ran past
  // byte 255 could be refused instead of warned about.
  const std::vector<std::string> words = {
      "\xA2\xE1\xA5\xA3\xAE",
      "\xA4\xA5\xAD\xEC",
      "\xA4\xAD\xEF",
      "\xA4\xAD\xA5\xA9",
      "\xE7\xA0\xE1",
      "\xE7\xA0\xE1\xA0",
      "\xE7\xA0\xE1\xAE\xA2",
      "\xAC\xA5\xE1\xEF\xE6",
      "\xAC\xA5\xE1\xEF\xE6\xA0",
      "\xAC\xA5\xE1\xEF\xE6\xA5\xA2",
      "\xA3\xAE\xA4",
      "\xA3\xAE\xA4\xA0",
      "\xAB\xA5\xE2",
      "\xAD\xA5\xA4\xA5\xAB\xEF",
      "\xAD\xA5\xA4\xA5\xAB\xA8",
      "\xAE\xE1\xE2\xA0\xAB\xAE\xE1\xEC",
      "\xAF\xE0\xAE\xE8\xAB\xAE",
      "\xA4\xAE",
      "\xAF\xAE\xE1\xAB\xA5",
      "\xE1\xA5\xA3\xAE\xA4\xAD\xEF",
      "\xA7\xA0\xA2\xE2\xE0\xA0",
      "\xA2\xE7\xA5\xE0\xA0",
      "\xAE\xE2\xAF\xE3\xE1\xAA",
      "\xAB\xA5\xE2\xAE",
      "\xA7\xA8\xAC\xA0",
      "\xA2\xA5\xE1\xAD\xA0",
      "\xAE\xE1\xA5\xAD\xEC",
      "\x8D\xAE\xA2\xEB\xA9",
      "\xAF\xE0\xA0\xA7\xA4\xAD\xA8\xAA",
      "\xE0\xAE\xA6\xA4\xA5\xAD\xA8\xEF",
      "\xED\xAA\xA7\xA0\xAC\xA5\xAD",
      "\xE1\xA5\xE1\xE1\xA8\xEF",
      "\xA7\xA0\xE0\xAF\xAB\xA0\xE2\xA0",
      "\xA0\xE0\xA5\xAD\xA4\xA0",
      "\xE1\xE7\xF1\xE2",
      "\xAE\xAF\xAB\xA0\xE2\xA0",
      "\xAF\xE0\xAE\xA5\xAA\xE2",
      "\xE0\xA5\xAB\xA8\xA7",
      "\xE1\xA5\xE0\xA2\xA5\xE0",
      "\xE0\xA0\xA1\xAE\xE2\xA0\xA5\xE2",
      "\xE3\xA6\xA5",
      "\xA5\xE9\xF1",
      "\xE7\xA5\xE0\xA5\xA7",
      "\xAD\xA0\xA7\xA0\xA4",
      "\xF0\xAB\xAA\xA0",
      "\xF0\x8B\x8A\x80",
      "\xE1\xEA\xA5\xA7\xA4",
      "\xAE\xA1\xEA\xEF\xA2\xAB\xA5\xAD\xA8\xA5",
      "\xAF\xAE\xA4\xEA\xF1\xAC",
      "\xE4\xA5\xA9\xA5\xE0\xA2\xA5\xE0\xAA",
      "\xE9\xE3\xAA\xA0",
      "\x99\xA5\xA4\xE0\xEB\xA9",
      "\x9E\xA1\xA8\xAB\xA5\xA9",
      "\xEE\xAD\xAE\xE1\xE2\xEC",
      "\x9D\xE5\xAE",
      "\xED\xE2\xA0",
      "\x96\x88\x94\x90\x9B",
      "\xE6\xA5\xAB\xEC",
      "\x95\xAE\xE0\xAE\xE8\xAE",
      "\xE5\xAB\xA5\xA1",
      "\x94\x85\x82\x90\x80\x8B\x9C",
      "\xEF\xAD\xA2\xA0\xE0\xEC",
      "\x94\x85\x82\x90\x80\x8B\x9F",
      "\x8C\x80\x90\x92",
      "\x8C\xA0\xE0\xE2\xA0",
      "\xA0\xAF\xE0\xA5\xAB\xEF",
      "\xAC\xA0\xEF",
      "\xA8\xEE\xAD\xEF",
      "\xA8\xEE\xAB\xEF",
      "\xA0\xA2\xA3\xE3\xE1\xE2\xA0",
      "\xE1\xA5\xAD\xE2\xEF\xA1\xE0\xEF",
      "\xAE\xAA\xE2\xEF\xA1\xE0\xEF",
      "\xAD\xAE\xEF\xA1\xE0\xEF",
      "\xA4\xA5\xAA\xA0\xA1\xE0\xEF",
      "\x8F\xAE\xAD\xA5\xA4\xA5\xAB\xEC\xAD\xA8\xAA",
      "\xA2\xE2\xAE\xE0\xAD\xA8\xAA",
      "\xE1\xE0\xA5\xA4\xA0",
      "\xE7\xA5\xE2\xA2\xA5\xE0\xA3",
      "\xAF\xEF\xE2\xAD\xA8\xE6\xA0",
      "\xE1\xE3\xA1\xA1\xAE\xE2\xA0",
      "\xA2\xAE\xE1\xAA\xE0\xA5\xE1\xA5\xAD\xEC\xA5",
      "\x86\x88\x87\x8D\x9C",
      "\xA6\xF1\xAB\xE2\xEB\xA9",
      "\x87\xA5\xAB\xF1\xAD\xEB\xA9",
      "\xA9\xAE\xA3\xE3\xE0\xE2",
      "\x98\xAE\xAA\xAE\xAB\xA0\xA4",
      "\xE8\xA5\xE1\xE2\xEC",
      "\x97\x85\x92\x9B\x90\x85",
      "\xE1\xA5\xAC\xEC",
      "\xA2\xAE\xE1\xA5\xAC\xEC",
      "\xA4\xA5\xA2\xEF\xE2\xEC",
      "\xA4\xA5\xE1\xEF\xE2\xEC",
      "\xAE\xA4\xA8\xAD\xAD\xA0\xA4\xE6\xA0\xE2\xEC",
      "\xA4\xA2\xA5\xAD\xA0\xA4\xE6\xA0\xE2\xEC",
      "\xE1\xE2\xAE",
      "\xE2\xEB\xE1\xEF\xE7\xA0",
      "\xAC\xA8\xAB\xAB\xA8\xAE\xAD",
      "\xAF\xE0\xAE\xE6\xA5\xAD\xE2\xAE\xA2",
      "\xAF\xE0\xAE\xA3\xE0\xA5\xE1\xE1",
      "\x80\x81\x82\x83\x84\x85\xF0\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x91\x92\x93\x94\x95"
      "\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F",
      "\xA0\xA1\xA2\xA3\xA4\xA5\xF1\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF\xE0\xE1\xE2\xE3\xE4\xE5"
      "\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF",
  };
  std::string dates;
  std::string utf8Dates;
  std::string periods;
  // Written as index + 2 < size because size - 2 is unsigned and would wrap round for a list of
  // fewer than two words. It yields size - 2 templates: five words would give three.
  for (std::size_t index = 0; index + 2 < words.size(); ++index) {
    // The first two words touch, so the last byte of one meets the first byte of the next and
    // could form a pair that neither word holds alone; the third stands after a space, as in
    // ordinary text.
    const std::string text = words[index] + words[index + 1] + " " + words[index + 2];
    // Everything but the words is chosen to draw no warning: the macros are spelled right and
    // 1/1/2000 has passed, as %DPAST needs. Whatever appears on standard error can then only come
    // from the words.
    dates += "\"" + text + " %DPAST %DTOKEN\",1/1/2000,d.txt\r\n";
    // Appended one by one: a chain of + trips a false warning of GCC 12.
    utf8Dates.push_back('"');
    // The same text is converted rather than typed out a second time, so both halves of the test
    // cover the same words. Only the words are converted; the quotes, macro, date and file name
    // around them are plain ASCII, the same in both encodings.
    appendUtf8FromCodePage866(text, utf8Dates);
    utf8Dates.append(" %DPAST\",1/1/2000,d.txt\r\n");
    // The macro is %PERCENTS and not a bar, so the glyphs ".." play no part in the result, and the
    // template check of periods.ctl is tried on the same texts as that of dates.ctl.
    periods += "\"" + text + " %PERCENTS\" \"..\",1,1/1/0,31/12/0,p.txt\r\n";
  }
  testing::ProgramRun run =
      testing::runProgram(kClock, {{"dates.ctl", dates}, {"periods.ctl", periods}});
  // Empty standard error rules out a warning for any template in either file; status 0 then
  // confirms that no line was refused.
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.exitStatus, 0);
  // Here periods.ctl is empty, so every warning counted below belongs to a line of utf8Dates.
  testing::ProgramRun utf8 =
      testing::runProgram(kClock, {{"dates.ctl", utf8Dates}, {"periods.ctl", ""}});
  std::size_t warned = 0;
  // Counts the warnings by a phrase that each contains once. Searching on from at + 1 steps past
  // the match just found; from at itself the loop would find it again without end.
  for (std::size_t at = utf8.standardError.find("UTF-8 Cyrillic"); at != std::string::npos;
       at = utf8.standardError.find("UTF-8 Cyrillic", at + 1))
    ++warned;
  // One warning for each template the loop built, hence the same size - 2. The total alone doesn't
  // say which template was missed, so on a failure look in standard error for the line numbers
  // that are absent.
  EXPECT_EQ(warned, words.size() - 2);
}

}  // namespace
}  // namespace ostrel
