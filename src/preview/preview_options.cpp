/*
 * Turns the command-line arguments into a PreviewOptions value, or into one sentence that says
 * what is wrong. The loop in parsePreviewOptions tells options from the folder and passes each
 * long option to readOption, which looks it up in the table and gives it to applyValue or
 * applyFlag. They write into one Asked value and move one shared index through the arguments, so a
 * value given later replaces an earlier one. The first error ends the reading, while --raw against
 * --json is checked only after the last argument.
 */
#include "preview/preview_options.h"

#include <array>

#include "calendar/day_number.h"

namespace ostrel {
namespace {

enum class Option : std::uint8_t { date, hour, days, changes, raw, json, help, version };

struct OptionName {
  std::string_view name;
  Option option;
  bool takesValue;
};

// The order here is the order in which an ambiguous beginning lists its possibilities. A new entry
// needs its own case in applyValue or applyFlag: without one, the default there would take it for
// --days or --version.
constexpr std::array<OptionName, 8> kOptions = {{
    {"date", Option::date, true},
    {"hour", Option::hour, true},
    {"days", Option::days, true},
    {"changes", Option::changes, false},
    {"raw", Option::raw, false},
    {"json", Option::json, false},
    {"help", Option::help, false},
    {"version", Option::version, false},
}};

// A whole number of decimal digits only, at most `largest`.
std::optional<std::uint32_t> parseCount(std::string_view text, std::uint32_t largest) {
  // The loop below accepts an empty text and would leave 0, so "--hour=" would mean midnight.
  if (text.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (char digit : text) {
    if (digit < '0' || digit > '9')
      return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    // Checked after every digit, so `value` is at most `largest` before it is multiplied and the
    // 64 bits cannot overflow, however long the text is. With `largest` 23, "24" goes 2, then 24,
    // and is refused.
    if (value > largest)
      return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Appended, not joined with +, which GCC 12 at -O3 warns about wrongly.
std::string quotedArgument(std::string_view text) {
  std::string quoted("'");
  quoted.append(text);
  return quoted.append("'");
}

// The option whose name begins with `written`: the one of that very name, or the only one
// that begins so. Null with `error` set otherwise.
const OptionName* findOption(std::string_view written, std::string& error) {
  const OptionName* found = nullptr;
  int matches = 0;
  std::string candidates;
  for (const OptionName& option : kOptions) {
    // The exact name wins at once, so an option stays reachable even if its name is also the
    // beginning of another one.
    if (option.name == written)
      return &option;
    // Every name begins with an empty text. Without the first test "--=5" would be called
    // ambiguous and list the whole table; with it, it is unrecognized.
    if (!written.empty() && option.name.starts_with(written)) {
      candidates += " '--" + std::string(option.name) + "'";
      found = &option;
      ++matches;
    }
  }
  if (matches == 1)
    return found;
  if (matches == 0)
    error = "unrecognized option '--" + std::string(written) + "'";
  else
    error = "option '--" + std::string(written) + "' is ambiguous; possibilities:" + candidates;
  return nullptr;
}

// Takes the value of an option into `options`; false with `error` set when it is not one.
bool applyValue(Option option, std::string_view value, PreviewOptions& options,
                std::string& error) {
  switch (option) {
    case Option::date:
      options.date = parseCalendarDay(value);
      if (!options.date)
        error = "the date " + quotedArgument(value) +
                " is not a day of the calendar written as YYYY-MM-DD, such as 2024-03-15";
      return options.date.has_value();
    case Option::hour:
      // The limit on the length refuses "010", which parseCount would read as 10, while "05" still
      // means 5.
      if (std::optional<std::uint32_t> hour = parseCount(value, 23); hour && value.size() <= 2) {
        options.hour = static_cast<std::uint16_t>(*hour);
        return true;
      }
      error = "the hour " + quotedArgument(value) + " is not a whole number from 0 to 23";
      return false;
    default:
      // Reached for --days, the one option with a value that has no case above. Zero passes
      // parseCount, so it is refused here; the largest number taken is 4294967295.
      if (std::optional<std::uint32_t> days = parseCount(value, 0xFFFFFFFFu); days && *days > 0) {
        options.days = *days;
        return true;
      }
      error = "the number of days " + quotedArgument(value) + " is not a whole number from 1 on";
      return false;
  }
}

// What the options given so far ask for.
struct Asked {
  // `options.form` holds just the last form asked for, so these two flags remember that both were
  // given, in either order.
  PreviewOptions options;
  bool raw = false;
  bool json = false;
};

void applyFlag(Option option, Asked& asked) {
  PreviewOptions& options = asked.options;
  switch (option) {
    case Option::changes:
      options.changesOnly = true;
      break;
    case Option::raw:
      asked.raw = true;
      options.form = PreviewForm::raw;
      break;
    case Option::json:
      asked.json = true;
      options.form = PreviewForm::json;
      break;
    case Option::help:
      options.help = true;
      break;
    default:
      options.version = true;
      break;
  }
}

// Reads the option at `arguments[index]`, and its value, which may be the next argument;
// moves `index` past what it used. False with `error` set when it is wrong.
bool readOption(const std::vector<std::string_view>& arguments, std::size_t& index, Asked& asked,
                std::string& error) {
  // The index moves past the option first, so from here on it points at the argument that may be
  // its value. The caller has checked the leading "--" that is cut off.
  std::string_view written = arguments[index++].substr(2);
  std::optional<std::string_view> value;
  // The first '=' splits, so "--date=a=b" has the value "a=b". An empty value after '=' still
  // counts as given and does not use up the next argument.
  if (std::size_t equals = written.find('='); equals != std::string_view::npos) {
    value = written.substr(equals + 1);
    written = written.substr(0, equals);
  }
  const OptionName* option = findOption(written, error);
  if (option == nullptr)
    return false;
  // Messages give the full name even when a beginning was typed: "--dat" without a value is
  // reported as '--date'.
  const std::string spelt = "'--" + std::string(option->name) + "'";
  if (!option->takesValue) {
    if (value) {
      error = "option " + spelt + " doesn't allow an argument";
      return false;
    }
    applyFlag(option->option, asked);
    return true;
  }
  if (!value) {
    if (index == arguments.size()) {
      error = "option " + spelt + " requires an argument";
      return false;
    }
    // The next argument is taken whatever it looks like, so "--hour -1" complains about the hour
    // '-1' and not about an unknown option.
    value = arguments[index++];
  }
  return applyValue(option->option, *value, asked.options, error);
}

}  // namespace

std::optional<CalendarDay> parseCalendarDay(std::string_view text) {
  std::size_t first = text.find('-');
  std::size_t second = first == std::string_view::npos ? first : text.find('-', first + 1);
  // The tests run in this order so that the subtractions are made only when both hyphens exist. A
  // difference over 3 means more than two digits: in "2024-001-01" the hyphens stand at 4 and 8,
  // which makes 4. Single digits pass, as in "2024-1-1".
  if (first != 4 || second == std::string_view::npos || second - first > 3 ||
      text.size() - second > 3)
    return std::nullopt;
  std::optional<std::uint32_t> year = parseCount(text.substr(0, first), 9999);
  std::optional<std::uint32_t> month = parseCount(text.substr(first + 1, second - first - 1), 12);
  std::optional<std::uint32_t> day = parseCount(text.substr(second + 1), 31);
  // parseCount sets only an upper limit, so zeros are refused here, before monthLength is asked
  // about the month.
  if (!year || !month || !day || *year == 0 || *month == 0 || *day == 0)
    return std::nullopt;
  if (static_cast<std::int32_t>(*day) >
      monthLength(static_cast<std::int32_t>(*year), static_cast<std::int32_t>(*month)))
    return std::nullopt;
  return CalendarDay{static_cast<std::uint16_t>(*year), static_cast<std::uint16_t>(*month),
                     static_cast<std::uint16_t>(*day)};
}

ParsedOptions parsePreviewOptions(const std::vector<std::string_view>& arguments) {
  Asked asked;
  PreviewOptions& options = asked.options;
  std::string error;
  bool optionsEnded = false;
  // The header has no step because each branch moves the index itself: an option may use one
  // argument or two.
  for (std::size_t index = 0; index < arguments.size();) {
    std::string_view argument = arguments[index];
    // Just the first "--" ends the options; a second one is taken as the folder's name.
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      ++index;
      continue;
    }
    if (!optionsEnded && argument.starts_with("--")) {
      if (!readOption(arguments, index, asked, error))
        return {std::nullopt, error};
      // As GNU programs do, help and the version are told at once, whatever follows.
      if (options.help || options.version)
        return {options, ""};
      continue;
    }
    // A lone "-" is let through and becomes the folder.
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-')
      return {std::nullopt, "invalid option -- '" + std::string(argument.substr(1, 1)) + "'"};
    if (options.folder)
      return {std::nullopt, "one folder only, not both " + quotedArgument(*options.folder) +
                                " and " + quotedArgument(argument)};
    options.folder = std::string(argument);
    ++index;
  }
  // Looked at after the loop, so "--raw --json --help" still gives the help, and a wrong argument
  // further on is reported first.
  if (asked.raw && asked.json)
    return {std::nullopt, "--raw and --json cannot be given together"};
  return {options, ""};
}

}  // namespace ostrel
