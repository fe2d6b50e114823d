/*
 * Checks the reading of the command line and of dates against two tables. `summary` flattens a
 * parse result into one line, so a case in the first table is just the arguments and the text
 * expected from them. The second table asks only whether a date is accepted. Both loops use EXPECT
 * and print the input, so one failing case names itself and the rest still run.
 */
#include "preview/preview_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// What the options came to, in one line, so that a table can say it.
std::string summary(const ParsedOptions& parsed) {
  // A failed parse has no options to read, so the error must be returned before they are
  // dereferenced.
  if (!parsed.options)
    return "error: " + parsed.error;
  const PreviewOptions& options = *parsed.options;
  std::string text;
  if (options.help)
    text += "help ";
  if (options.version)
    text += "version ";
  if (options.date) {
    // Numbers are printed without leading zeros, so "2024-03-15" is expected as "2024-3-15" in the
    // table.
    text += "date " + std::to_string(options.date->year) + "-" +
            std::to_string(options.date->month) + "-" + std::to_string(options.date->day) + " ";
  }
  // An absent hour prints nothing, which keeps it apart from an hour of 0.
  if (options.hour)
    text += "hour " + std::to_string(*options.hour) + " ";
  text += "days " + std::to_string(options.days) + " ";
  if (options.changesOnly)
    text += "changes ";
  // Indexed by the value of PreviewForm, so the names must stand in the order of its enumerators.
  const char* forms[] = {"text", "raw", "json"};
  text += forms[static_cast<int>(options.form)];
  if (options.folder)
    text += " in " + *options.folder;
  return text;
}

// The views point at string literals, which outlive the table.
struct Case {
  std::vector<std::string_view> arguments;
  const char* expected;
};

TEST(PreviewOptions, ReadsTheCommandLineAsGnuProgramsDo) {
  // A case without options shows the defaults, "days 1 text". "--da" fails because it begins both
  // date and days, while "--dat" can only be date. "--help" comes before "--bogus" to show that
  // what follows it is not read.
  const Case cases[] = {
      {{}, "days 1 text"},
      {{"--date", "2024-03-15", "--hour", "10"}, "date 2024-3-15 hour 10 days 1 text"},
      {{"--date=2024-3-5", "--hour=0"}, "date 2024-3-5 hour 0 days 1 text"},
      {{"--days", "7", "--changes", "--json", "folder"}, "days 7 changes json in folder"},
      {{"--raw", "--changes"}, "days 1 changes raw"},
      {{"--da=2024-02-29"}, "error: option '--da' is ambiguous; possibilities: '--date' '--days'"},
      {{"--dat=2024-02-29", "--ho", "23", "--ch", "--j"},
       "date 2024-2-29 hour 23 days 1 changes json"},
      {{"--hour", "5", "--hour", "6"}, "hour 6 days 1 text"},  // the last one holds
      {{"--", "--folder"}, "days 1 text in --folder"},
      {{"-"}, "days 1 text in -"},
      {{"--help", "--bogus"}, "help days 1 text"},
      {{"--version"}, "version days 1 text"},
      {{"--bogus"}, "error: unrecognized option '--bogus'"},
      {{"-x"}, "error: invalid option -- 'x'"},
      {{"--date"}, "error: option '--date' requires an argument"},
      {{"--raw=yes"}, "error: option '--raw' doesn't allow an argument"},
      {{"--raw", "--json"}, "error: --raw and --json cannot be given together"},
      {{"--json", "--raw"}, "error: --raw and --json cannot be given together"},
      {{"a", "b"}, "error: one folder only, not both 'a' and 'b'"},
      {{"--date", "2023-02-29"},
       "error: the date '2023-02-29' is not a day of the calendar written as YYYY-MM-DD, such "
       "as 2024-03-15"},
      {{"--hour", "24"}, "error: the hour '24' is not a whole number from 0 to 23"},
      {{"--hour", "-1"}, "error: the hour '-1' is not a whole number from 0 to 23"},
      {{"--hour", ""}, "error: the hour '' is not a whole number from 0 to 23"},
      {{"--days", "0"}, "error: the number of days '0' is not a whole number from 1 on"},
      {{"--days", "99999999999"},
       "error: the number of days '99999999999' is not a whole number from 1 on"},
  };
  for (const Case& one : cases)
    EXPECT_EQ(summary(parsePreviewOptions(one.arguments)), one.expected)
        << ::testing::PrintToString(one.arguments);
}

TEST(PreviewOptions, OnlyDaysOfTheCalendarAreDates) {
  // 1900 and 2000 cover the century rule: a year divisible by 100 has a 29 February only if 400
  // divides it too. "2024-01-01x" fails on length, as three characters follow the second hyphen
  // where two are allowed.
  const std::pair<const char*, bool> cases[] = {
      {"2024-02-29", true},   {"2023-02-29", false}, {"2000-02-29", true},
      {"1900-02-29", false},  {"0001-01-01", true},  {"9999-12-31", true},
      {"0000-01-01", false},  {"2024-04-31", false}, {"2024-13-01", false},
      {"2024-00-10", false},  {"2024-1-1", true},    {"24-01-01", false},
      {"2024-001-01", false}, {"2024/01/01", false}, {"2024-01-01x", false},
      {"+2024-01-01", false}, {"", false},
  };
  for (const auto& [text, valid] : cases)
    EXPECT_EQ(parseCalendarDay(text).has_value(), valid) << text;
}

}  // namespace
}  // namespace ostrel
