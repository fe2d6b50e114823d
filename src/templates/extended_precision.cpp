#include "templates/extended_precision.h"

#include <bit>
#include <limits>

#include "text/wide_integer.h"

namespace ostrel {
namespace {

using Wide = UnsignedWide;

constexpr int kSignificandBits = 64;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr int kDoubleFractionBits = 52;
constexpr int kDoubleExponentBias = 1023;
constexpr int kDoubleMinimumExponent = -1022;

// `value` / 2^`shift`, rounded to nearest with ties to even; `shift` is 1 to 64.
std::uint64_t shiftRightRounded(std::uint64_t value, int shift) {
  if (shift == kSignificandBits)
    return value > kTopBit ? 1 : 0;
  std::uint64_t kept = value >> shift;
  std::uint64_t dropped = value & ((std::uint64_t{1} << shift) - 1);
  std::uint64_t half = std::uint64_t{1} << (shift - 1);
  bool up = dropped > half || (dropped == half && (kept & 1) != 0);
  return kept + (up ? 1 : 0);
}

}  // namespace

ExtendedReal extendedFromInteger(std::uint64_t value) {
  if (value == 0)
    return {};
  int zeros = std::countl_zero(value);
  return {value << zeros, -zeros};
}

ExtendedReal extendedFromDouble(double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << kDoubleFractionBits) - 1);
  int field = static_cast<int>((bits >> kDoubleFractionBits) & 0x7FF);
  if (field == 0) {
    // Zero or subnormal: the fraction counts units of 2^-1074.
    ExtendedReal result = extendedFromInteger(fraction);
    if (result.significand != 0)
      result.exponent -= kDoubleExponentBias + kDoubleFractionBits - 1;
    return result;
  }
  std::uint64_t significand = fraction | (std::uint64_t{1} << kDoubleFractionBits);
  int shift = kSignificandBits - 1 - kDoubleFractionBits;
  return {significand << shift, field - kDoubleExponentBias - kDoubleFractionBits - shift};
}

ExtendedReal extendedDivide(ExtendedReal dividend, ExtendedReal divisor) {
  if (dividend.significand == 0)
    return {};
  // Scale the dividend so that the quotient has exactly 64 bits.
  int shift = dividend.significand >= divisor.significand ? 63 : 64;
  Wide numerator = Wide{dividend.significand} << shift;
  std::uint64_t quotient = static_cast<std::uint64_t>(numerator / divisor.significand);
  std::uint64_t remainder =
      static_cast<std::uint64_t>(numerator - Wide{quotient} * divisor.significand);
  // An exact tie would need a divisor divisible by 2^64, and the exact quotient lies below
  // 2^64 - 1/2, so rounding up is all there is and never carries out of 64 bits. The remainder
  // is compared with half the divisor without doubling it, which could overflow.
  if (remainder > divisor.significand - remainder)
    ++quotient;
  return {quotient, dividend.exponent - divisor.exponent - shift};
}

ExtendedReal extendedMultiply(ExtendedReal left, ExtendedReal right) {
  if (left.significand == 0 || right.significand == 0)
    return {};
  // The product of two normalised significands has 127 or 128 bits: bring its top bit to 127,
  // so that the high half is the result before rounding and the low half what rounding drops.
  Wide product = multiplyWide(left.significand, right.significand);
  std::int32_t exponent = left.exponent + right.exponent + kSignificandBits;
  if ((product >> 127) == 0) {
    product <<= 1;
    --exponent;
  }
  auto kept = static_cast<std::uint64_t>(product >> kSignificandBits);
  auto dropped = static_cast<std::uint64_t>(product);
  if (dropped > kTopBit || (dropped == kTopBit && (kept & 1) != 0)) {
    ++kept;
    if (kept == 0) {
      // Rounded up to exactly 2^64.
      kept = kTopBit;
      ++exponent;
    }
  }
  return {kept, exponent};
}

double extendedToDouble(ExtendedReal value) {
  if (value.significand == 0)
    return 0.0;
  std::int64_t top = std::int64_t{value.exponent} + kSignificandBits - 1;
  if (top >= kDoubleExponentBias + 1)
    return std::numeric_limits<double>::infinity();
  // A subnormal result keeps fewer bits, so that it is rounded once, at its own last place.
  std::int64_t dropped = kSignificandBits - 1 - kDoubleFractionBits;
  if (top < kDoubleMinimumExponent)
    dropped += kDoubleMinimumExponent - top;
  if (dropped > kSignificandBits)
    return 0.0;  // below half the smallest subnormal
  std::uint64_t fraction = shiftRightRounded(value.significand, static_cast<int>(dropped));
  // Adding the fraction with its leading bit lets a carry of the rounding step up the exponent
  // field: to the next binade, from the subnormals to the normals, or to infinity.
  std::uint64_t field = 0;
  if (top >= kDoubleMinimumExponent)
    field = static_cast<std::uint64_t>(top + kDoubleExponentBias - 1) << kDoubleFractionBits;
  return std::bit_cast<double>(field + fraction);
}

std::uint64_t extendedToInteger(ExtendedReal value) {
  if (value.significand == 0 || value.exponent < -kSignificandBits)
    return 0;
  if (value.exponent >= 0)
    return value.exponent == 0 ? value.significand : std::numeric_limits<std::uint64_t>::max();
  return shiftRightRounded(value.significand, -value.exponent);
}

}  // namespace ostrel
