#pragma once

#include "text/short_text.h"

namespace ostrel {

/// `value` (0 or above) with exactly two decimals, rounded half up from its 17-significant-digit
/// decimal form, where a stored value just below a halfway point rounds as the halfway point.
ShortText formatFixed2(double value);

}  // namespace ostrel
