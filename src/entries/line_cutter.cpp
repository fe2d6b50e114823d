#include "entries/line_cutter.h"

namespace ostrel {

std::string_view withoutSpaces(std::string_view bytes) {
  std::size_t first = bytes.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
}

LineCutter::LineCutter(const ShortText& line) : rest_(withoutSpaces(line.view())) {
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
