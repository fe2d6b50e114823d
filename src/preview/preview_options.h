#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

/// How the preview prints what a run would do.
enum class PreviewForm : std::uint8_t {
  text,  // texts and messages in UTF-8, for a terminal
  raw,   // the bytes as they would be written and printed
  json,  // one line of JSON a day
};

/// A date of the Gregorian calendar, from 1 January of the year 1 to 31 December 9999.
struct CalendarDay {
  std::uint16_t year;
  std::uint16_t month;
  std::uint16_t day;
};

/// What the command line asks for.
struct PreviewOptions {
  std::optional<CalendarDay> date;    // the local date when absent
  std::optional<std::uint16_t> hour;  // the local hour when absent
  std::uint32_t days = 1;
  bool changesOnly = false;
  PreviewForm form = PreviewForm::text;
  std::optional<std::string> folder;  // of the control files; the current one when absent
  bool help = false;
  bool version = false;
};

/// The options, or what is wrong with them in a sentence for the user.
struct ParsedOptions {
  std::optional<PreviewOptions> options;
  std::string error;
};

/// Reads the arguments after the program name, as GNU programs do: "--name value" or
/// "--name=value", any unambiguous beginning of an option's name, "--" before a folder that
/// begins with "-".
ParsedOptions parsePreviewOptions(const std::vector<std::string_view>& arguments);

/// A date written YYYY-MM-DD, if it is one that exists.
std::optional<CalendarDay> parseCalendarDay(std::string_view text);

}  // namespace ostrel
