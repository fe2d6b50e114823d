#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/short_text.h"

namespace ostrel::fuzz {

// The filled templates of both entry kinds worked out from their definitions: numbers with
// std::to_string, words and bars written here, only expandMacro and the percent taken from the
// program (each has a target of its own).

/// The Russian unit words, one/few/many, in code page 866.
struct UnitWords {
  std::string_view one;
  std::string_view few;
  std::string_view many;
};
inline constexpr UnitWords kDayWords{"\xA4\xA5\xAD\xEC", "\xA4\xAD\xEF", "\xA4\xAD\xA5\xA9"};
inline constexpr UnitWords kHourWords{"\xE7\xA0\xE1", "\xE7\xA0\xE1\xA0", "\xE7\xA0\xE1\xAE\xA2"};
inline constexpr UnitWords kMonthWords{"\xAC\xA5\xE1\xEF\xE6", "\xAC\xA5\xE1\xEF\xE6\xA0",
                                       "\xAC\xA5\xE1\xEF\xE6\xA5\xA2"};

/// The form agreeing with a decimal number text: a "1" before the last byte gives many.
std::string_view unitWord(std::string_view number, const UnitWords& words);

/// `width` positions (at most 255 shown, none for a width below 1) of `base`, with `mark` on
/// positions 1 to fillCount or on position fillCount alone, fillCount kept within 1 .. width.
std::string referenceBar(unsigned char base, unsigned char mark, std::int32_t width,
                         std::int32_t fillCount, bool filled);

/// The text of a countdown entry `days` from its date at hour `hour`.
ShortText countdownText(std::string_view pattern, std::int32_t days, std::int32_t hour);

struct PeriodPlace {
  std::int32_t totalDays;
  std::int32_t daysPassed;
  std::int32_t hour;
  std::int32_t width;
  unsigned char baseGlyph;
  unsigned char markGlyph;
};

/// The text of a period entry whose period holds today.
ShortText periodText(std::string_view pattern, const PeriodPlace& place);

}  // namespace ostrel::fuzz
