#include "entries/line_cutter.h"

namespace ostrel {

LineCutter::LineCutter(const ShortText& line) : rest_(trimSpaces(line)) {
  drop(1);
}

std::optional<ShortText> LineCutter::takeUntil(unsigned char separator) {
  int position = findByte(separator, rest_);
  if (position == 0)
    return std::nullopt;
  ShortText field = copySlice(rest_, 1, position - 1);
  drop(position);
  return field;
}

bool LineCutter::skipPast(unsigned char separator) {
  int position = findByte(separator, rest_);
  if (position == 0)
    return false;
  drop(position);
  return true;
}

}  // namespace ostrel
