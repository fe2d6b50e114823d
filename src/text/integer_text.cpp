#include "text/integer_text.h"

#include <string_view>

namespace ostrel {

ShortText formatInteger(std::int32_t value) {
  // Work on the magnitude as unsigned so that -2147483648 needs no special case.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0)
    magnitude = 0u - magnitude;
  // Filled from the back, so that the text is made in one piece: a sign and ten digits at most.
  char text[11];
  std::size_t start = sizeof text;
  do {
    text[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0)
    text[--start] = '-';
  return ShortText(std::string_view(text + start, sizeof text - start));
}

}  // namespace ostrel
