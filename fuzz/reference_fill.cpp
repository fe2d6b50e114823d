/*
 * Works out the text a template must give once filled. Both entry kinds copy the template and
 * replace its macros one after another, each replacement working on the result of those before, so
 * the order of the calls is part of the outcome. Counts are computed in 64 bits and cut to 32
 * before they are written.
 */
#include "reference_fill.h"

#include "fuzz_support.h"
#include "templates/macro_expansion.h"
#include "templates/period_percent.h"
#include "text/fixed2_text.h"

namespace ostrel::fuzz {
namespace {

// Keeps the low 32 bits, so that 2147483648 becomes -2147483648 where plain 32-bit arithmetic
// would be undefined.
std::int32_t wrapped(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

ShortText text(std::string_view bytes) {
  return ShortText(bytes);
}

void expand(ShortText& pattern, std::string_view name, std::string_view value) {
  expandMacro(pattern, text(name), text(value));
}

// A count macro and then its word macro, from the same number text.
void expandCount(ShortText& pattern, std::string_view countName, std::string_view wordName,
                 std::int32_t count, const UnitWords& words) {
  const std::string number = std::to_string(count);
  expand(pattern, countName, number);
  expand(pattern, wordName, unitWord(number, words));
}

}  // namespace

std::string_view unitWord(std::string_view number, const UnitWords& words) {
  // Covers 11 to 19 and numbers ending so, such as 112; 21 goes on to the last digit. In "-1" the
  // byte before is the sign, so it takes the form for one.
  if (number.size() >= 2 && number[number.size() - 2] == '1')
    return words.many;
  if (number.empty())
    return words.many;
  const char last = number.back();
  if (last == '1')
    return words.one;
  return last >= '2' && last <= '4' ? words.few : words.many;
}

std::string referenceBar(unsigned char base, unsigned char mark, std::int32_t width,
                         std::int32_t fillCount, bool filled) {
  if (width <= 0)
    return std::string();
  // Limited by the full width, not by the 255 positions shown: with width 300 and fillCount 280, a
  // bar with a single mark shows none.
  const std::int32_t marked = fillCount < 1 ? 1 : fillCount > width ? width : fillCount;
  const std::int32_t shown = width > 255 ? 255 : width;
  std::string bar;
  for (std::int32_t position = 1; position <= shown; ++position) {
    const bool isMark = filled ? position <= marked : position == marked;
    bar.push_back(static_cast<char>(isMark ? mark : base));
  }
  return bar;
}

ShortText countdownText(std::string_view pattern, std::int32_t days, std::int32_t hour) {
  const std::int32_t hours = wrapped(std::int64_t{days} * 24 + hour);
  // Division drops the fraction towards zero, so -40 days are -1 month and -30 days are 0.
  const std::int32_t counts[] = {days, hours, days / 31};
  const char* const names[][3] = {{"%DPAST", "%DREMAIN", "%DTOKEN"},
                                  {"%HPAST", "%HREMAIN", "%HTOKEN"},
                                  {"%MPAST", "%MREMAIN", "%MTOKEN"}};
  const UnitWords* const words[] = {&kDayWords, &kHourWords, &kMonthWords};
  ShortText result = text(pattern);
  for (int unit = 0; unit < 3; ++unit) {
    // The remaining count is the passed one negated: for a date 3 days ahead, at hour 10, days is
    // -3, hours is -62, and 3 and 62 remain.
    const std::string remaining = std::to_string(wrapped(-std::int64_t{counts[unit]}));
    expand(result, names[unit][0], std::to_string(counts[unit]));
    expand(result, names[unit][1], remaining);
    expand(result, names[unit][2], unitWord(remaining, *words[unit]));
  }
  expand(result, "%QUOTE", "\"");
  return result;
}

ShortText periodText(std::string_view pattern, const PeriodPlace& place) {
  // Today is in neither count: of 10 days with 3 passed, 6 remain.
  const std::int32_t daysRemaining =
      wrapped(std::int64_t{place.totalDays} - (std::int64_t{place.daysPassed} + 1));
  const double percent = periodPercent(place.daysPassed, place.totalDays);
  const std::int32_t fillCount = barFillCount(place.width, percent);
  ShortText result = text(pattern);
  expandMacro(result, text("%PERCENTS"), formatFixed2(percent));
  // Which macros count is read once, from the template with the percent filled in.
  const std::string after(result.view());
  // Looks in the copy, not in result, so a name that a bar happens to complete is not counted:
  // "%PROGRESS1HPAST" with a one-position bar of "%" stays "%HPAST".
  auto holds = [&](std::string_view name) { return holdsMacro(after, name); };
  for (bool filled : {true, false}) {
    const char* name = filled ? "%PROGRESS1" : "%PROGRESS2";
    if (holds(name)) {
      expand(result, name,
             referenceBar(place.baseGlyph, place.markGlyph, place.width, fillCount, filled));
    }
  }
  const std::int32_t hoursPassed = wrapped(std::int64_t{place.daysPassed} * 24 + place.hour);
  // With 6 days remaining at hour 5 this gives 139. On the last day it is 0, where the subtraction
  // would go below zero.
  const std::int32_t hoursRemaining =
      daysRemaining == 0 ? 0 : wrapped(std::int64_t{daysRemaining} * 24 - place.hour);
  const struct {
    const char* count;
    const char* word;
    std::int32_t value;
    const UnitWords& words;
  } rows[] = {
      {"%HPAST", "%HPTOKEN", hoursPassed, kHourWords},
      {"%HREMAIN", "%HRTOKEN", hoursRemaining, kHourWords},
      {"%DPAST", "%DPTOKEN", place.daysPassed, kDayWords},
      {"%DREMAIN", "%DRTOKEN", daysRemaining, kDayWords},
      {"%MPAST", "%MPTOKEN", place.daysPassed / 31, kMonthWords},
      {"%MREMAIN", "%MRTOKEN", daysRemaining / 31, kMonthWords},
  };
  for (const auto& row : rows) {
    // The word macro depends on its count macro: a template with %HPTOKEN but no %HPAST keeps
    // %HPTOKEN as written.
    if (holds(row.count))
      expandCount(result, row.count, row.word, row.value, row.words);
  }
  expand(result, "%QUOTE", "\"");
  return result;
}

}  // namespace ostrel::fuzz
