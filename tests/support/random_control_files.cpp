/*
 * Builds the text of both control files, and days to run them on, from the draws of an engine.
 * randomControlFiles gives randomFile a line maker for each file, which puts a line together from
 * a random template, dates or bounds, and an output name. The engine is passed by reference
 * throughout, so a draw added, removed or moved changes what a seed gives from there on.
 */
#include "support/random_control_files.h"

#include <array>
#include <string_view>

#include "calendar/day_number.h"
#include "support/concat.h"

namespace ostrel::testing {
namespace {

using namespace std::string_literals;

template <typename Items>
const auto& pick(std::mt19937& engine, const Items& items) {
  // The items must not be empty, or the remainder divides by zero. The result refers into them, so
  // they must outlive its use.
  return items[engine() % std::size(items)];
}

std::string number(std::int32_t value) {
  return std::to_string(value);
}

std::string randomTemplate(std::mt19937& engine, const std::vector<std::string_view>& macros) {
  static const std::array<std::string_view, 6> kWords = {"In ", " left", "\xA4\xAD\xA5\xA9 ", "[",
                                                         "] ",  " %"};  // code page 866 among them
  std::string text;
  // Zero to four parts, about a third of them words, so a template can be empty, and " %" can
  // stand right before a macro, as in " %%DPAST".
  for (unsigned part = engine() % 5; part > 0; --part)
    text.append(engine() % 3 == 0 ? pick(engine, kWords) : pick(engine, macros));
  return text;
}

// A day from 2022 to 2031, sometimes written as no real date is.
std::string randomDate(std::mt19937& engine) {
  switch (engine() % 12) {
    case 0:
      return "31/2/2024";
    case 1:
      return "25/12/26";
    case 2:
      return "x/1/2024";  // refused
    default:
      // The day goes up to 31 whatever the month, so dates such as 31/4 come from here as well.
      return number(1 + engine() % 31) + "/" + number(1 + engine() % 12) + "/" +
             number(2022 + engine() % 10);
  }
}

// A period bound of one of the relative forms, or a fixed date.
std::string randomBound(std::mt19937& engine, bool first) {
  static const std::array<std::string_view, 7> kFirst = {"1/1/0",  "1/0/0", "1/9/-1", "25/-1/0",
                                                         "-6/0/0", "0/0/0", "10/6/-1"};
  static const std::array<std::string_view, 7> kLast = {"31/12/0", "99/0/0", "31/5/0", "24/0/0",
                                                        "0/0/0",   "10/6/0", "99/2/0"};
  if (engine() % 3 == 0)
    return randomDate(engine);
  return std::string(first ? pick(engine, kFirst) : pick(engine, kLast));
}

std::string countdownLine(std::mt19937& engine) {
  static const std::vector<std::string_view> kMacros = {
      "%DPAST",   "%DREMAIN", "%DTOKEN", "%HPAST", "%HREMAIN", "%HTOKEN",  "%MPAST",
      "%MREMAIN", "%MTOKEN",  "%QUOTE",  "%dpast", "%DREMIAN", "%PERCENTS"};
  // The braced list fixes the order of its draws from left to right, and the temporary strings
  // live until concat has copied them.
  return concat({"\"", randomTemplate(engine, kMacros), "\",", randomDate(engine), ",",
                 pick(engine, kRandomOutputNames)});
}

std::string periodLine(std::mt19937& engine) {
  static const std::vector<std::string_view> kMacros = {
      "%PERCENTS", "%PROGRESS1", "%PROGRESS2", "%DPAST",   "%DPTOKEN",
      "%DREMAIN",  "%DRTOKEN",   "%HPAST",     "%HPTOKEN", "%HREMAIN",
      "%HRTOKEN",  "%MPAST",     "%MRTOKEN",   "%QUOTE",   "%DTOKEN"};
  static const std::array<std::string_view, 5> kGlyphs = {"-#", "..", "\xB0\xDB", "_|", "#"};
  std::string width =
      engine() % 15 == 0 ? "ten"s : number(static_cast<std::int32_t>(engine() % 41));
  return concat({"\"", randomTemplate(engine, kMacros), "\" \"", pick(engine, kGlyphs), "\",",
                 width, ",", randomBound(engine, true), ",", randomBound(engine, false), ",",
                 pick(engine, kRandomOutputNames)});
}

std::string randomFile(std::mt19937& engine, std::size_t lines,
                       std::string (*line)(std::mt19937&)) {
  std::string file;
  for (std::size_t count = 0; count < lines; ++count) {
    switch (engine() % 10) {
      case 0:
        file += "; a comment\r\n";
        break;
      case 1:
        file += "\r\n";
        break;
      // About eight in ten turns make a real line, and about a quarter of those end in LF alone.
      default:
        file += line(engine) + (engine() % 4 == 0 ? "\n" : "\r\n");
    }
  }
  return file;
}

}  // namespace

// a.txt and b.txt stand twice to be drawn more often, so that lines share files. The s suffix
// keeps all nine bytes of the name with the zero byte, which would otherwise stop at "zero". The
// list is filled at program start, so the initialisers of statics in other files must not draw
// from it.
const std::vector<std::string> kRandomOutputNames = {
    "a.txt",         "a.txt", "b.txt",     "b.txt", "c.txt",       "./a.txt",  "sub/c.txt",
    "missing/d.txt", "sub",   "dates.ctl", "",      "zero\0.txt"s, "link.txt", "dangling.txt"};

Files randomControlFiles(std::mt19937& engine, std::size_t lines) {
  return {{"dates.ctl", randomFile(engine, lines, countdownLine)},
          {"periods.ctl", randomFile(engine, lines, periodLine)}};
}

std::vector<ClockReading> randomDays(std::mt19937& engine, std::size_t count) {
  std::vector<ClockReading> days = {
      {2023, 12, 31, 23}, {2024, 1, 1, 0},   {2024, 2, 28, 12}, {2024, 2, 29, 1}, {2024, 3, 1, 10},
      {2024, 5, 31, 8},   {2024, 6, 10, 0},  {2024, 9, 1, 9},   {2024, 9, 2, 9},  {2025, 2, 28, 5},
      {2025, 3, 25, 23},  {2026, 12, 31, 0}, {2028, 2, 29, 17}, {2030, 6, 1, 4},
  };
  // The years 2023 to 2030 have 2922 days and the offset is at most 2919, so no day falls after
  // 2030.
  for (std::size_t index = 0; index < count; ++index) {
    // Drawn one after the other, so that a seed keeps giving the same days.
    std::uint32_t offset = engine() % (8 * 365);
    auto hour = static_cast<std::uint16_t>(engine() % 24);
    days.push_back(dayAfter({2023, 1, 1, hour}, offset));
  }
  return days;
}

}  // namespace ostrel::testing
