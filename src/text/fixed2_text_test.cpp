#include "text/fixed2_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ostrel {
namespace {

std::string format(double value) {
  return std::string(formatFixed2(value).view());
}

double stepsDown(double value, int steps) {
  for (int i = 0; i < steps; ++i)
    value = std::nextafter(value, 0.0);
  return value;
}

std::string describe(double value) {
  std::ostringstream out;
  out.precision(17);
  out << value;
  return out.str();
}

struct Case {
  double value;
  const char* text;
};

TEST(FormatFixed2, RoundsTheSeventeenDigitFormHalfUp) {
  const Case cases[] = {
      {0, "0.00"},
      {100, "100.00"},
      {25, "25.00"},
      {50.5, "50.50"},
      {33.333333333333336, "33.33"},
      {66.66666666666667, "66.67"},
      {87.5, "87.50"},
      {20.491803278688526, "20.49"},
      {3.225806451612903, "3.23"},
      // Exactly halfway: half up, not to even.
      {0.125, "0.13"},
      {3.125, "3.13"},
      {4.125, "4.13"},
      {99.125, "99.13"},
      // Stored just below halfway: a 4 and nines in the 17-digit form count as the halfway point.
      {0.075, "0.08"},
      {0.015, "0.02"},
      {2.675, "2.68"},
      {1.005, "1.01"},
      // Stored just above halfway.
      {12.345, "12.35"},
      {0.005, "0.01"},
      // The carry runs out of the first digit.
      {99.995, "100.00"},
      {9.995, "10.00"},
      {0.995, "1.00"},
      // A 4 followed by nines only counts when the nines run up to the next-to-last digit.
      {2.674999, "2.67"},
      {2.6749999, "2.68"},
      {12.344998, "12.34"},
      {12.344999, "12.35"},
      // Below one hundredth and below one thousandth.
      {0.0049999, "0.00"},
      {0.00001, "0.00"},
      {0.001, "0.00"},
      {0.0051, "0.01"},
      {0.0099, "0.01"},
      {0.01, "0.01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.value));
    EXPECT_EQ(format(c.value), c.text);
  }
}

TEST(FormatFixed2, PercentOfTheThirdDayOfFourThousand) {
  double percent = 3.0 / 4000.0 * 100.0;
  ASSERT_EQ(percent, 0.075);
  EXPECT_EQ(format(percent), "0.08");
}

TEST(FormatFixed2, NeighboursOfAStoredHalfway) {
  // 0.075 is stored as 0.074999999999999997224..., 17 digits 74999999999999997.
  // One step down the 17 digits are 74999999999999983: the 8 still counts. Two steps down they
  // end in 69 and the value rounds down.
  EXPECT_EQ(format(stepsDown(0.075, 1)), "0.08");
  EXPECT_EQ(format(stepsDown(0.075, 2)), "0.07");
  EXPECT_EQ(format(std::nextafter(0.075, 1.0)), "0.08");
}

TEST(FormatFixed2, LargeValuesKeepSeventeenDigits) {
  const double largest = std::numeric_limits<double>::max();
  const Case cases[] = {
      {123456789.125, "123456789.13"},
      // 1000000000000000.125: the 17 digits end at the first decimal.
      {1e15 + 0.125, "1000000000000000.10"},
      // Exact ties at the 18th digit go to an even 17th digit.
      {711002099929351.625, "711002099929351.62"},
      {711002099929351.375, "711002099929351.38"},
      {1e16 + 2, "10000000000000002.00"},
      {1e17, "100000000000000000.00"},
      // 2^64 = 18446744073709551616: the digits beyond the 17th become zeros.
      {18446744073709551616.0, "18446744073709552000.00"},
      {std::ldexp(1.0, 100), "1267650600228229400000000000000.00"},
      {1e22, "10000000000000000000000.00"},
      // 1e23 is stored as 99999999999999991611392.
      {1e23, "99999999999999992000000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.value));
    EXPECT_EQ(format(c.value), c.text);
  }
  // 1e98 is stored just below 10^98: the carry runs out of the first of the 17 digits.
  EXPECT_EQ(format(1e98), "1" + std::string(98, '0') + ".00");
  // 309 digits in front of the point: the text is cut at 255 bytes.
  EXPECT_EQ(format(largest), "17976931348623157" + std::string(238, '0'));
}

TEST(FormatFixed2, TinyValuesAndValuesOutsideTheDomainGiveZero) {
  const double values[] = {-0.0,
                           -1.0,
                           -99.995,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (double value : values) {
    SCOPED_TRACE(describe(value));
    EXPECT_EQ(format(value), "0.00");
  }
}

// ---- Reference ---------------------------------------------------------------------------------
// Written from the rules alone, on digit strings: the exact decimal expansion of the double, its
// rounding to 17 significant digits, then the rounding to two decimals.

// A non-negative integer in base 10^9 words, least significant first.
using BigNumber = std::vector<std::uint64_t>;
constexpr std::uint64_t kWordBase = 1000000000;

void multiplyBy(BigNumber& number, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::uint64_t& word : number) {
    std::uint64_t product = word * factor + carry;
    word = product % kWordBase;
    carry = product / kWordBase;
  }
  for (; carry != 0; carry /= kWordBase)
    number.push_back(carry % kWordBase);
}

std::string decimalDigits(const BigNumber& number) {
  std::string digits;
  digits.reserve(9 * number.size());
  for (auto word = number.rbegin(); word != number.rend(); ++word) {
    char part[9];
    std::uint64_t rest = *word;
    for (int i = 8; i >= 0; --i, rest /= 10)
      part[i] = static_cast<char>('0' + rest % 10);
    digits.append(part, 9);
  }
  digits.erase(0, digits.find_first_not_of('0'));
  return digits;
}

// The value is 0.digits x 10^point; digits runs from the first to the last non-zero digit.
struct Decimal {
  std::string digits;
  int point;
};

Decimal exactDecimal(double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  EXPECT_EQ(bits >> 63, 0u) << "the reference takes positive values only";
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased != 0)
    significand += std::uint64_t{1} << 52;
  int exponent = (biased == 0 ? 1 : biased) - 1075;
  BigNumber number;
  number.reserve(90);
  number = {significand % kWordBase, significand / kWordBase % kWordBase,
            significand / kWordBase / kWordBase};
  // For a negative exponent, significand x 2^exponent = significand x 5^-exponent / 10^-exponent.
  for (int left = exponent; left > 0; left -= 29)
    multiplyBy(number, std::uint64_t{1} << std::min(left, 29));
  for (int left = -exponent; left > 0; left -= 13) {
    std::uint64_t factor = 1;
    for (int i = 0; i < std::min(left, 13); ++i)
      factor *= 5;
    multiplyBy(number, factor);
  }
  std::string digits = decimalDigits(number);
  int point = static_cast<int>(digits.size()) + std::min(exponent, 0);
  digits.erase(digits.find_last_not_of('0') + 1);
  return {digits, point};
}

Decimal roundToSeventeenDigits(Decimal form) {
  std::string& s = form.digits;
  if (s.size() <= 17)
    return form;
  char next = s[17];
  bool zerosBehind = s.find_first_not_of('0', 18) == std::string::npos;
  bool up = next > '5' || (next == '5' && (!zerosBehind || (s[16] - '0') % 2 == 1));
  s.resize(17);
  if (!up)
    return form;
  int place = 16;
  while (place >= 0 && s[place] == '9')
    --place;
  if (place < 0)
    return {"1", form.point + 1};
  ++s[place];
  s.resize(place + 1);
  return form;
}

std::string twoDecimals(Decimal form) {
  int front = form.point + 2;  // digits in front of the third decimal
  if (front < 0)
    return "0.00";
  std::string& s = form.digits;
  int size = static_cast<int>(s.size());
  if (size > front) {
    char decider = s[front];
    if (decider == '4' && size - (front + 1) >= 3) {
      char nextToLast = s[size - 2];
      bool ninesBetween = true;
      for (int i = front + 1; i < size - 2; ++i)
        ninesBetween = ninesBetween && s[i] == '9';
      if ((nextToLast == '8' || nextToLast == '9') && ninesBetween)
        decider = '9';
    }
    s.resize(front);
    if (decider >= '5') {
      if (front == 0)
        return "0.01";
      int i = front - 1;
      while (i >= 0 && s[i] == '9')
        s[i--] = '0';
      if (i < 0) {
        s = "1" + s;
        ++form.point;
      } else {
        ++s[i];
      }
    }
  }
  auto digitAt = [&s](int place) {
    return place >= 1 && place <= static_cast<int>(s.size()) ? s[place - 1] : '0';
  };
  std::string text = form.point <= 0 ? "0" : "";
  for (int place = 1; place <= form.point; ++place)
    text += digitAt(place);
  text += '.';
  text += digitAt(form.point + 1);
  text += digitAt(form.point + 2);
  return text.substr(0, 255);
}

std::string referenceText(double value) {
  if (value == 0)
    return "0.00";
  return twoDecimals(roundToSeventeenDigits(exactDecimal(value)));
}

TEST(FormatFixed2Reference, ExactExpansions) {
  Decimal tenth = exactDecimal(0.1);
  EXPECT_EQ(tenth.digits, "1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(tenth.point, 0);
  Decimal stored = exactDecimal(2.675);
  EXPECT_EQ(stored.digits, "267499999999999982236431605997495353221893310546875");
  EXPECT_EQ(stored.point, 1);
  Decimal sixteenth = exactDecimal(0.0625);
  EXPECT_EQ(sixteenth.digits, "625");
  EXPECT_EQ(sixteenth.point, -1);
  Decimal hundred = exactDecimal(100);
  EXPECT_EQ(hundred.digits, "1");
  EXPECT_EQ(hundred.point, 3);
  Decimal tiny = exactDecimal(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(tiny.digits.substr(0, 17), "49406564584124654");
  EXPECT_EQ(tiny.digits.size(), 751u);  // 2^-1074 = 5^1074 / 10^1074
  EXPECT_EQ(tiny.point, -323);
  Decimal top = exactDecimal(std::numeric_limits<double>::max());
  EXPECT_EQ(top.digits.substr(0, 17), "17976931348623157");
  EXPECT_EQ(top.point, 309);
}

// Compares the formatter with the reference and reports the first few differences.
class CrossCheck {
 public:
  explicit CrossCheck(const char* family) : family_(family) {}
  ~CrossCheck() { EXPECT_EQ(failures_, 0) << family_ << ": " << checked_ << " values checked"; }

  void check(double value) {
    ++checked_;
    std::string expected = referenceText(value);
    std::string actual = format(value);
    if (actual == expected)
      return;
    if (++failures_ <= 10)
      ADD_FAILURE() << family_ << " " << describe(value) << ": " << actual << " instead of "
                    << expected;
  }

 private:
  const char* family_;
  long checked_ = 0;
  long failures_ = 0;
};

TEST(FormatFixed2, MatchesTheReferenceOnDayFractions) {
  CrossCheck cross("u / T x 100");
  // Every period up to 1500 days, then a sample of longer ones.
  for (int total = 1; total <= 4000; total += total < 1500 ? 1 : 7) {
    for (int passed = 1; passed <= total; ++passed)
      cross.check(static_cast<double>(passed) / total * 100.0);
  }
}

TEST(FormatFixed2, MatchesTheReferenceNearHalfways) {
  // The doubles around every halfway point from 0.005 to 99.995, where the rules differ most.
  CrossCheck cross("near a halfway point");
  for (int hundredths = 0; hundredths < 10000; ++hundredths) {
    double halfway = (2.0 * hundredths + 1.0) / 200.0;
    double value = stepsDown(halfway, 6);
    for (int step = 0; step <= 12; ++step, value = std::nextafter(value, 200.0))
      cross.check(value);
  }
}

TEST(FormatFixed2, MatchesTheReferenceOnRandomValues) {
  std::mt19937_64 random(20240315);
  CrossCheck uniform("uniform in (0, 100]");
  for (int i = 0; i < 300000; ++i) {
    double value = static_cast<double>(random() >> 11) * 0x1p-53 * 100.0;
    if (value > 0)
      uniform.check(value);
  }
  // Random bits at every binary exponent from 2^-10 to 2^6: small values are as frequent as big.
  CrossCheck scaled("random bits in (0.001, 100]");
  for (int i = 0; i < 300000; ++i) {
    std::uint64_t exponent = 1013 + random() % 17;
    double value = std::bit_cast<double>((exponent << 52) | (random() >> 12));
    if (value <= 100.0)
      scaled.check(value);
  }
  // Few binary digits: decimal expansions of 17 digits or fewer, and 18-digit ones whose
  // rounding to 17 digits is an exact tie.
  CrossCheck shortForms("short expansions");
  for (int i = 0; i < 300000; ++i) {
    int places = static_cast<int>(random() % 25);
    std::uint64_t count = 1 + random() % (std::uint64_t{100} << places);
    shortForms.check(std::ldexp(static_cast<double>(count), -places));
  }
}

TEST(FormatFixed2, MatchesTheReferenceOutsideThePercentRange) {
  std::mt19937_64 random(1789);
  CrossCheck above("random bits above 100");
  for (int i = 0; i < 40000; ++i) {
    // Up to 10^17 on the fast path, then every exponent up to the largest.
    std::uint64_t exponent = i % 2 == 0 ? 1029 + random() % 28 : 1029 + random() % 1018;
    above.check(std::bit_cast<double>((exponent << 52) | (random() >> 12)));
  }
  CrossCheck below("random bits below 0.001");
  for (int i = 0; i < 3000; ++i) {
    std::uint64_t exponent = random() % 1013;
    below.check(std::bit_cast<double>((exponent << 52) | (random() >> 12)));
  }
  CrossCheck edges("near powers of ten and of two");
  for (int power = -5; power <= 308; ++power) {
    double value = stepsDown(std::pow(10.0, power), 4);
    for (int step = 0; step <= 8; ++step, value = std::nextafter(value, HUGE_VAL))
      edges.check(value);
  }
  for (int power = -20; power <= 1023; ++power) {
    double value = stepsDown(std::ldexp(1.0, power), 2);
    for (int step = 0; step <= 4; ++step, value = std::nextafter(value, HUGE_VAL))
      edges.check(value);
  }
}

}  // namespace
}  // namespace ostrel
