#pragma once

#include "text/short_text.h"

namespace ostrel {

/// `value` (0 or above) with exactly two decimals, rounded half up from its 17-significant-digit
/// decimal form, where a stored value just below a halfway point rounds as the halfway point.
/// A text longer than 255 bytes (values near 10^252 and above) keeps its first 255. Negative
/// values, NaN and infinities, which have no such text, give 0.00.
ShortText formatFixed2(double value);

}  // namespace ostrel
