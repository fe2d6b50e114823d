#pragma once

#include <string_view>

#include "text/short_text.h"

namespace ostrel {

/// The three Russian forms of a unit word, as code page 866 bytes.
struct PluralForms {
  std::string_view one;   // 1, 21, 101 ...
  std::string_view few;   // 2 to 4, 22 to 24 ...
  std::string_view many;  // 0, 5 to 20, 25 to 30 ...
};

inline constexpr PluralForms dayWords{"\xA4\xA5\xAD\xEC", "\xA4\xAD\xEF", "\xA4\xAD\xA5\xA9"};
inline constexpr PluralForms hourWords{"\xE7\xA0\xE1", "\xE7\xA0\xE1\xA0", "\xE7\xA0\xE1\xAE\xA2"};
inline constexpr PluralForms monthWords{"\xAC\xA5\xE1\xEF\xE6", "\xAC\xA5\xE1\xEF\xE6\xA0",
                                        "\xAC\xA5\xE1\xEF\xE6\xA5\xA2"};

/// The form that agrees with the decimal `number` text: its last two bytes decide, so a minus
/// sign never changes the choice.
ShortText choosePluralForm(const ShortText& number, const PluralForms& words);

}  // namespace ostrel
