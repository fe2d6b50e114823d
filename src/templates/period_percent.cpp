#include "templates/period_percent.h"

#include <bit>
#include <cmath>
#include <limits>

#include "templates/extended_precision.h"

namespace ostrel {
namespace {

// 100 as 0xC8 x 2^56 x 2^-57, its top bit at bit 63.
constexpr ExtendedReal kHundred = {std::uint64_t{0xC8} << 56, -57};

// What the x87 gives for an integer conversion of NaN, of an infinity or of a value outside
// the 32-bit range, and for 0 / 0 (its default NaN).
constexpr std::int32_t kIntegerIndefinite = std::numeric_limits<std::int32_t>::min();
constexpr std::uint64_t kDefaultNanBits = 0xFFF8000000000000;

std::uint32_t magnitude(std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  return value < 0 ? 0u - bits : bits;
}

}  // namespace

double periodPercent(std::int32_t daysPassed, std::int32_t totalDays) {
  // Today counts as passed.
  auto passed = static_cast<std::int32_t>(static_cast<std::uint32_t>(daysPassed) + 1u);
  bool negative = (passed < 0) != (totalDays < 0);
  if (totalDays == 0) {
    if (passed == 0)
      return std::bit_cast<double>(kDefaultNanBits);
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  ExtendedReal share = extendedDivide(extendedFromInteger(magnitude(passed)),
                                      extendedFromInteger(magnitude(totalDays)));
  double percent = extendedToDouble(extendedMultiply(share, kHundred));
  return negative ? -percent : percent;
}

std::int32_t barFillCount(std::int32_t width, double percent) {
  if (!std::isfinite(percent))
    return kIntegerIndefinite;
  bool negative = (width < 0) != std::signbit(percent);
  ExtendedReal share = extendedDivide(extendedFromInteger(magnitude(width)), kHundred);
  std::uint64_t count = extendedToInteger(extendedMultiply(share, extendedFromDouble(percent)));
  // -2^31 itself is in range, and is the indefinite value as well.
  if (count > std::numeric_limits<std::int32_t>::max())
    return kIntegerIndefinite;
  auto fill = static_cast<std::int32_t>(count);
  return negative ? -fill : fill;
}

}  // namespace ostrel
