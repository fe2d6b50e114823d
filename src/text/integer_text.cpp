#include "text/integer_text.h"

namespace ostrel {

ShortText formatInteger(std::int32_t value) {
  // Work on the magnitude as unsigned so that -2147483648 needs no special case.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0)
    magnitude = 0u - magnitude;
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  ShortText result;
  if (value < 0)
    result.append(static_cast<unsigned char>('-'));
  while (count > 0)
    result.append(static_cast<unsigned char>(digits[--count]));
  return result;
}

}  // namespace ostrel
