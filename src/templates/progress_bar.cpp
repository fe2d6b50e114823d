/*
 * Draws the bar in a stack buffer, one byte per position, and returns it as a ShortText.
 */
#include "templates/progress_bar.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ostrel {

ShortText buildProgressBar(unsigned char baseGlyph, unsigned char markGlyph, std::int32_t width,
                           std::int32_t fillCount, bool filled) {
  if (width <= 0)
    return ShortText();
  // std::clamp needs its lower bound not above the upper one, so widths below 1 must have returned
  // already.
  fillCount = std::clamp(fillCount, std::int32_t{1}, width);
  // Positions beyond the 255th can never show, so they are not drawn at all.
  const std::int32_t length = std::min<std::int32_t>(width, ShortText::kCapacity);
  char bar[ShortText::kCapacity];
  std::memset(bar, baseGlyph, static_cast<std::size_t>(length));
  // Width 300 with fillCount 280 gives 255 marks when filled, but no mark at all otherwise.
  if (filled)
    std::memset(bar, markGlyph, static_cast<std::size_t>(std::min(fillCount, length)));
  else if (fillCount <= length)
    bar[fillCount - 1] = static_cast<char>(markGlyph);
  return ShortText(std::string_view(bar, static_cast<std::size_t>(length)));
}

}  // namespace ostrel
