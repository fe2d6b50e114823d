#pragma once

#include <cstdint>

#include "text/short_text.h"

namespace ostrel {

/// The decimal digits of `value`, with "-" in front when it is negative; nothing else.
ShortText formatInteger(std::int32_t value);

}  // namespace ostrel
