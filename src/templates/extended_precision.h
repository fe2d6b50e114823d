#pragma once

#include <cstdint>

namespace ostrel {

// Arithmetic on the magnitudes of x87 extended-format numbers, done on integers so that every
// platform rounds alike, whatever its `long double` is. Signs are left to the caller: rounding
// to nearest is symmetric, so a result's sign never changes its magnitude.

/// A non-negative value `significand` x 2^`exponent`. The significand has its top bit set, or
/// is 0 for zero. The exponent is not bounded as the x87 one is; the values of the percent and
/// the fill count stay far inside the x87 range, so they never meet its overflow or underflow.
struct ExtendedReal {
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
};

/// `value` exactly.
ExtendedReal extendedFromInteger(std::uint64_t value);

/// The magnitude of `value` exactly; `value` must be finite.
ExtendedReal extendedFromDouble(double value);

/// `dividend` / `divisor` rounded to 64 bits, to nearest with ties to even. `divisor` must not
/// be zero.
ExtendedReal extendedDivide(ExtendedReal dividend, ExtendedReal divisor);

/// `left` x `right` rounded to 64 bits, to nearest with ties to even.
ExtendedReal extendedMultiply(ExtendedReal left, ExtendedReal right);

/// `value` rounded to a double, to nearest with ties to even: subnormal results are rounded once
/// at their own precision, and values at or beyond 2^1024 after rounding give infinity.
double extendedToDouble(ExtendedReal value);

/// `value` rounded to the nearest integer with ties to even; integers beyond 64 bits give
/// UINT64_MAX.
std::uint64_t extendedToInteger(ExtendedReal value);

}  // namespace ostrel
