#include "text/fixed2_text.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "text/wide_integer.h"

// The text comes from the value's decimal form rounded to 17 significant digits, S, read as
// 0.S x 10^point. For values from 0.001 up to 10^17 that form is found with exact 128-bit integer
// arithmetic on the binary value; above 10^17 every decimal of the value is written out with a
// multi-word integer. Below 0.001 the text is always 0.00. Beyond two exact comparisons no
// floating-point arithmetic is done, so the result is the same on every platform.

namespace ostrel {
namespace {

template <std::size_t count>
constexpr std::array<std::uint64_t, count> powersOf(std::uint64_t base) {
  std::array<std::uint64_t, count> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < count; ++i)
    powers[i] = powers[i - 1] * base;
  return powers;
}

constexpr auto kPowersOfTen = powersOf<20>(10);  // up to 10^19
constexpr auto kPowersOfFive = powersOf<21>(5);  // up to 5^20, for 17 - point up to 20
constexpr std::uint64_t kSeventeenDigitsEnd = 100000000000000000u;  // 10^17
constexpr std::uint64_t kSignificandMask = (std::uint64_t{1} << 52) - 1;

struct Binary {
  std::uint64_t significand;
  int exponent;  // the value is significand x 2^exponent
  int biased;    // the stored exponent field
};

Binary decompose(double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  int biased = static_cast<int>(bits >> 52) & 0x7ff;
  std::uint64_t fraction = bits & kSignificandMask;
  if (biased == 0)
    return {fraction, -1074, biased};
  return {fraction | (kSignificandMask + 1), biased - 1075, biased};
}

struct Product128 {
  std::uint64_t high;
  std::uint64_t low;
};

Product128 multiply(std::uint64_t a, std::uint64_t b) {
  UnsignedWide product = multiplyWide(a, b);
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}

struct Scaled {
  std::uint64_t whole;  // the integer part of value x 10^power
  bool exact;           // nothing lies behind the integer part
  bool roundUp;         // to nearest, ties to even, the integer part gains 1
};

// value x 10^power = significand x 5^power x 2^(exponent + power), which must be below 10^18.
Scaled scaleByPowerOfTen(const Binary& binary, int power) {
  Product128 product = multiply(binary.significand, kPowersOfFive[power]);
  int shift = binary.exponent + power;
  if (shift >= 0)
    return {product.low << shift, true, false};
  int right = -shift;  // from 1 to about 45 for the values that come here
  std::uint64_t whole = (product.high << (64 - right)) | (product.low >> right);
  std::uint64_t remainder = product.low & ((std::uint64_t{1} << right) - 1);
  std::uint64_t half = std::uint64_t{1} << (right - 1);
  bool roundUp = remainder > half || (remainder == half && (whole & 1) != 0);
  return {whole, remainder == 0, roundUp};
}

struct SeventeenDigits {
  // S padded with zeros to 17 digits, from 10^16 to 10^17. 10^17 stands for a carry out of the
  // first digit, S = 1 one place further left: the same number, and it has no digits behind the
  // second decimal, so it needs no case of its own.
  std::uint64_t digits;
  int point;     // the value is digits x 10^(point - 17)
  bool trimmed;  // S has no trailing zeros: it is exact or it took a carry
};

// The 17-digit form of a value from 0.001 up to 10^17.
SeventeenDigits roundToSeventeenDigits(double value) {
  Binary binary = decompose(value);
  // floor(b x log10(2)) for the binary exponent b (exact for every exponent of a double): the
  // guessed point is the true one or one less.
  int point = (((binary.biased - 1023) * 78913) >> 18) + 1;
  Scaled scaled = scaleByPowerOfTen(binary, 17 - point);
  if (scaled.whole >= kSeventeenDigitsEnd) {
    ++point;
    scaled = scaleByPowerOfTen(binary, 17 - point);
  }
  return {scaled.whole + (scaled.roundUp ? 1 : 0), point, scaled.exact || scaled.roundUp};
}

// Whether the digits of S behind the second decimal, `rest`, round it up; `restPlaces` is the
// number of places they cover in the 17-digit form, so 10^restPlaces is one unit of the second
// decimal.
bool roundsUpSecondDecimal(std::uint64_t rest, int restPlaces, bool trimmed) {
  std::uint64_t half = kPowersOfTen[restPlaces] / 2;
  if (rest >= half)
    return true;
  // A rest of 0.4, nines, then 8 or 9 and one last digit of S counts as the halfway point: it is
  // what a value stored just below a halfway point looks like. Such rests lie from
  // half - 2 x 10^(dropped + 1) up, where `dropped` counts the trailing zeros that are not in S,
  // and they need at least four digits of S. Every rest in that range has that form.
  if (restPlaces < 4 || rest < half - 2 * kPowersOfTen[restPlaces - 3])
    return false;
  int dropped = 0;
  if (trimmed) {
    while (rest % kPowersOfTen[dropped + 1] == 0)
      ++dropped;
  }
  return restPlaces - dropped >= 4 && rest >= half - 2 * kPowersOfTen[dropped + 1];
}

// Appends the decimal digits of `number`, no leading zeros, at least one digit.
void appendDigits(ShortText& text, std::uint64_t number) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0)
    text.append(static_cast<unsigned char>(digits[--count]));
}

ShortText textOfHundredths(std::uint64_t hundredths) {
  ShortText text;
  appendDigits(text, hundredths / 100);
  text.append(static_cast<unsigned char>('.'));
  text.append(static_cast<unsigned char>('0' + hundredths / 10 % 10));
  text.append(static_cast<unsigned char>('0' + hundredths % 10));
  return text;
}

// Values from 0.001 up to 10^17: the number of hundredths, rounded at the second decimal.
std::uint64_t roundedHundredths(double value) {
  SeventeenDigits form = roundToSeventeenDigits(value);
  int placesBeforeThird = form.point + 2;  // from 0 to 19
  if (placesBeforeThird >= 17)
    return form.digits * kPowersOfTen[placesBeforeThird - 17];
  int restPlaces = 17 - placesBeforeThird;
  std::uint64_t hundredths = form.digits / kPowersOfTen[restPlaces];
  std::uint64_t rest = form.digits % kPowersOfTen[restPlaces];
  if (roundsUpSecondDecimal(rest, restPlaces, form.trimmed))
    ++hundredths;
  return hundredths;
}

// Writes the decimal digits of the integer significand x 2^exponent (exponent 0 or more) into
// `digits`, most significant first, and returns their number: at most 309.
int writeIntegerDigits(std::uint64_t significand, int exponent, char* digits) {
  std::uint32_t words[35] = {};  // least significant first
  int word = exponent / 32;
  int bit = exponent % 32;
  std::uint64_t low = significand << bit;
  words[word] = static_cast<std::uint32_t>(low);
  words[word + 1] = static_cast<std::uint32_t>(low >> 32);
  words[word + 2] = static_cast<std::uint32_t>(bit == 0 ? 0 : significand >> (64 - bit));
  int used = word + 3;
  char reversed[320];
  int count = 0;
  while (used > 0) {
    std::uint64_t remainder = 0;
    for (int i = used - 1; i >= 0; --i) {
      std::uint64_t current = (remainder << 32) | words[i];
      words[i] = static_cast<std::uint32_t>(current / 1000000000u);
      remainder = current % 1000000000u;
    }
    for (int i = 0; i < 9; ++i, remainder /= 10)
      reversed[count++] = static_cast<char>('0' + remainder % 10);
    while (used > 0 && words[used - 1] == 0)
      --used;
  }
  while (count > 1 && reversed[count - 1] == '0')
    --count;
  for (int i = 0; i < count; ++i)
    digits[i] = reversed[count - 1 - i];
  return count;
}

// Values of 10^17 and more are integers with at least 18 digits: the 17-digit form has no
// places behind the point, so the text is its digits, zeros up to the point, then ".00".
ShortText formatLarge(double value) {
  Binary binary = decompose(value);
  char digits[320];
  int count = writeIntegerDigits(binary.significand, binary.exponent, digits);
  std::uint64_t leading = 0;
  for (int i = 0; i < 17; ++i)
    leading = leading * 10 + static_cast<std::uint64_t>(digits[i] - '0');
  bool nonZeroBehind = false;
  for (int i = 18; i < count; ++i)
    nonZeroBehind = nonZeroBehind || digits[i] != '0';
  char next = digits[17];
  // To nearest, ties to even. A carry out of the first digit makes 10^17: 18 digits, as it must.
  if (next > '5' || (next == '5' && (nonZeroBehind || (leading & 1) != 0)))
    ++leading;
  ShortText text;
  appendDigits(text, leading);
  for (int i = 17; i < count; ++i)
    text.append(static_cast<unsigned char>('0'));
  text.append(std::string_view(".00"));
  return text;
}

}  // namespace

ShortText formatFixed2(double value) {
  // Below one thousandth the text is 0.00: rounding to 17 digits lifts a value at most to 0.001,
  // whose third decimal 1 does not round up. The double 0.001 lies just above one thousandth and
  // the one below it just under, so the comparison is exact. 0, negative values and NaN fail it
  // too and give 0.00 as well.
  if (!(value >= 0.001))
    return ShortText(std::string_view("0.00"));
  if (value >= 1e17) {
    if (value > std::numeric_limits<double>::max())
      return ShortText(std::string_view("0.00"));
    return formatLarge(value);
  }
  return textOfHundredths(roundedHundredths(value));
}

}  // namespace ostrel
