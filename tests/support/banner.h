#pragma once

#include <string_view>

namespace ostrel::testing {

// The first two lines of every run, written out here rather than taken from the build, so
// that a wrong version in the banner shows.
inline constexpr std::string_view kBanner = "Ostrel v0.34\r\n\r\n";

}  // namespace ostrel::testing
