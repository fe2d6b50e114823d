#pragma once

#include "text/short_text.h"

namespace ostrel {

/// Replaces every occurrence of `name` in `pattern` as it stands now, found regardless of the
/// case of ASCII letters, left to right without overlap, by `value`. Inserted values are not
/// searched again; the result keeps its first 255 bytes.
void expandMacro(ShortText& pattern, const ShortText& name, const ShortText& value);

/// Expands "%QUOTE" into the double quote, which no template can hold itself.
void expandQuoteMacro(ShortText& pattern);

}  // namespace ostrel
