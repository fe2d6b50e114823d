/*
 * Moves one view forward through a line: a successful cut shortens it past the separator, while a
 * failed one leaves it as it was for the caller to report.
 */
#include "entries/line_cutter.h"

namespace ostrel {

LineCutter::LineCutter(const ShortText& line) : rest_(trimSpaces(line.view())) {
  // Unsigned, so that a byte such as 0xFF cannot pass for the -1 of a blank line.
  opening_ = rest_.empty() ? -1 : static_cast<unsigned char>(rest_.front());
  drop(1);
}

std::optional<std::string_view> LineCutter::takeUntil(unsigned char separator) {
  std::size_t position = rest_.find(static_cast<char>(separator));
  if (position == std::string_view::npos)
    return std::nullopt;
  std::string_view field = rest_.substr(0, position);
  rest_.remove_prefix(position + 1);
  return field;
}

bool LineCutter::skipPast(unsigned char separator) {
  std::size_t position = rest_.find(static_cast<char>(separator));
  if (position == std::string_view::npos)
    return false;
  rest_.remove_prefix(position + 1);
  return true;
}

}  // namespace ostrel
