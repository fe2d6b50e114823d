#pragma once

#include <cstdint>

#include "text/short_text.h"

namespace ostrel {

/// `width` positions of `baseGlyph` with `markGlyph` on positions 1 to fillCount (`filled`) or
/// on position fillCount alone; fillCount is kept within 1 .. width. The first 255 bytes; a
/// width of 0 or below gives the empty text.
ShortText buildProgressBar(unsigned char baseGlyph, unsigned char markGlyph, std::int32_t width,
                           std::int32_t fillCount, bool filled);

}  // namespace ostrel
