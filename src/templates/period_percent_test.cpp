#include "templates/period_percent.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "templates/extended_precision.h"

namespace ostrel {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

std::uint64_t bitsOf(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

struct PercentCase {
  std::int32_t daysPassed;
  std::int32_t totalDays;
  double percent;
};

TEST(PeriodPercentTest, RoundsTwiceThroughTheExtendedFormat) {
  const PercentCase cases[] = {
      {0, 1, 100.0},
      {0, 4, 25.0},
      // A plain double division gives 33.33333333333333 and 66.66666666666666 here.
      {0, 3, 33.333333333333336},
      {1, 3, 66.66666666666667},
      {0, 6, 16.666666666666668},
      {0, 31, 3.225806451612903},
      {0, 366, 0.273224043715847},
      {74, 366, 20.491803278688526},
      {6, 8, 87.5},
      {0, 800, 0.125},
      {kInt32Max - 1, kInt32Max, 100.0},
      {0, kInt32Max, 4.656612875245797e-08},
  };
  for (const PercentCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.daysPassed << " of " << c.totalDays);
    EXPECT_EQ(bitsOf(periodPercent(c.daysPassed, c.totalDays)), bitsOf(c.percent));
  }
}

TEST(PeriodPercentTest, PairsOutsideAPeriodGiveWhatTheX87Gives) {
  const PercentCase cases[] = {
      {0, -4, -25.0},
      {-3, 4, -50.0},
      {-1, 5, 0.0},
      {-1, -5, -0.0},
      {kInt32Max, 1, -214748364800.0},  // daysPassed + 1 wraps
      {4, 0, kInfinity},
      {-5, 0, -kInfinity},
      {-1, 0, std::bit_cast<double>(std::uint64_t{0xFFF8000000000000})},
  };
  for (const PercentCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.daysPassed << " of " << c.totalDays);
    EXPECT_EQ(bitsOf(periodPercent(c.daysPassed, c.totalDays)), bitsOf(c.percent));
  }
}

struct FillCase {
  std::int32_t width;
  double percent;
  std::int32_t fillCount;
};

void expectFillCounts(const FillCase* begin, const FillCase* end) {
  for (const FillCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(testing::Message() << "width " << c->width << ", percent " << c->percent);
    EXPECT_EQ(barFillCount(c->width, c->percent), c->fillCount);
  }
}

TEST(BarFillCountTest, RoundsTheExtendedProductToEven) {
  const FillCase cases[] = {
      {10, 25.0, 2},  // 2.5 exactly
      {4, 87.5, 4},   // 3.5 exactly
      {20, 87.5, 18},
      {10, 87.5, 9},
      {60, 87.5, 53},               // 60 / 100 rounds up, and so the product lies above 52.5
      {15, 16.666666666666668, 3},  // just above 2.5
      {10, 3.225806451612903, 0},
      {20, 20.491803278688526, 4},
      {7, 100.0, 7},
      {-10, 25.0, -2},
      {-60, 87.5, -53},
      {0, 87.5, 0},
      {kInt32Max, 100.0, kInt32Max},
  };
  expectFillCounts(std::begin(cases), std::end(cases));
}

TEST(BarFillCountTest, OutsideTheBarsRangeActsAsTheX87Does) {
  const FillCase cases[] = {
      {-1, -50.0, 0},  // 0.5 exactly
      {-3, -50.0, 2},
      {3, -50.0, -2},
      {10, -0.0, 0},
      {10, 5e-324, 0},
      {1, 1e300, kInt32Min},  // beyond 32 bits: the integer indefinite value
      {kInt32Max, 200.0, kInt32Min},
      {kInt32Min, 100.0, kInt32Min},
      {kInt32Min, 50.0, -1073741824},
      {10, kInfinity, kInt32Min},
      {0, kInfinity, kInt32Min},
      {10, kNan, kInt32Min},
  };
  expectFillCounts(std::begin(cases), std::end(cases));
}

struct ConversionCase {
  ExtendedReal value;
  double result;
};

TEST(ExtendedPrecisionTest, ToDoubleRoundsOnceAtTheResultsPrecision) {
  const ConversionCase cases[] = {
      {{kTop, -63}, 1.0},
      {{kTop + 0x400, -63}, 1.0},            // halfway, to even
      {{kTop + 0x401, -63}, 1.0 + 0x1p-52},  // just above halfway
      {{kTop + 0xC00, -63}, 1.0 + 0x1p-51},  // halfway, to even
      {{~std::uint64_t{0}, -64}, 1.0},       // carries into the next binade
      {{~std::uint64_t{0} << 11, 960}, 0x1.fffffffffffffp+1023},
      {{~std::uint64_t{0}, 960}, kInfinity},  // carries into infinity
      {{kTop, 961}, kInfinity},
      {{kTop, -1085}, 0x1p-1022},
      {{~std::uint64_t{0}, -1086}, 0x1p-1022},   // carries from subnormal to normal
      {{kTop + (kTop >> 1), -1137}, 0x1p-1073},  // 1.5 units of the last place: to even
      {{kTop, -1137}, 0x1p-1074},
      {{kTop, -1138}, 0.0},  // half the smallest subnormal
      {{kTop + 1, -1138}, 0x1p-1074},
      {{kTop, -1139}, 0.0},
      {{}, 0.0},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value.significand << " x 2^" << c.value.exponent);
    EXPECT_EQ(bitsOf(extendedToDouble(c.value)), bitsOf(c.result));
  }
}

TEST(ExtendedPrecisionTest, FromDoubleIsExactForSubnormals) {
  ExtendedReal smallest = extendedFromDouble(0x1p-1074);
  EXPECT_EQ(smallest.significand, kTop);
  EXPECT_EQ(smallest.exponent, -1074 - 63);
  ExtendedReal largest = extendedFromDouble(0x0.fffffffffffffp-1022);
  EXPECT_EQ(largest.significand, (~std::uint64_t{0} >> 12) << 12);
  EXPECT_EQ(largest.exponent, -1022 - 64);
  EXPECT_EQ(extendedFromDouble(0.0).significand, 0u);
}

TEST(ExtendedPrecisionTest, MultiplyRoundsToEvenAndCarries) {
  ExtendedReal oneAndHalf = {kTop + (kTop >> 1), -63};
  // (1 + 2^-63) x 1.5 lies halfway above an odd last bit; (1 + 3 x 2^-63) x 1.5 above an even one.
  ExtendedReal up = extendedMultiply({kTop + 1, -63}, oneAndHalf);
  EXPECT_EQ(up.significand, kTop + (kTop >> 1) + 2);
  EXPECT_EQ(up.exponent, -63);
  ExtendedReal down = extendedMultiply({kTop + 3, -63}, oneAndHalf);
  EXPECT_EQ(down.significand, kTop + (kTop >> 1) + 4);
  // (1 + 2^-63) x (2 - 2^-62) = 2 - 2^-125 rounds up to 2.
  ExtendedReal carried = extendedMultiply({kTop + 1, -63}, {~std::uint64_t{0} - 1, -63});
  EXPECT_EQ(carried.significand, kTop);
  EXPECT_EQ(carried.exponent, -62);
}

TEST(ExtendedPrecisionTest, ToIntegerRoundsToEven) {
  EXPECT_EQ(extendedToInteger({kTop, -64}), 0u);  // 0.5
  EXPECT_EQ(extendedToInteger({kTop + 1, -64}), 1u);
  EXPECT_EQ(extendedToInteger({kTop, -65}), 0u);
  EXPECT_EQ(extendedToInteger({kTop + (kTop >> 1), -63}), 2u);  // 1.5
  EXPECT_EQ(extendedToInteger({kTop + (kTop >> 2), -62}), 2u);  // 2.5
  EXPECT_EQ(extendedToInteger({~std::uint64_t{0}, 0}), ~std::uint64_t{0});
  EXPECT_EQ(extendedToInteger({kTop, 1}), ~std::uint64_t{0});
}

// Inputs of assorted magnitudes from a fixed generator (splitmix64), so that every platform sees
// the same ones.
class InputSource {
 public:
  explicit InputSource(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t value = (state_ += 0x9E3779B97F4A7C15);
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EB;
    return value ^ (value >> 31);
  }

  // Small totals most of the time, as real periods are; otherwise any magnitude up to 2^31 - 1.
  std::int32_t total() {
    std::uint64_t draw = next();
    if ((draw & 1) == 0)
      return static_cast<std::int32_t>(1 + (draw >> 1) % 1000);
    return static_cast<std::int32_t>(magnitude(draw >> 1, 31));
  }

  std::int32_t below(std::int32_t total) {
    return static_cast<std::int32_t>(next() % static_cast<std::uint64_t>(total));
  }

  // Small widths, widths of any magnitude and either sign, and any 32-bit pattern.
  std::int32_t width() {
    std::uint64_t draw = next();
    switch (draw & 3) {
      case 0:
      case 1:
        return static_cast<std::int32_t>((draw >> 2) % 601) - 300;
      case 2: {
        auto size = static_cast<std::int32_t>(magnitude(draw >> 3, 31));
        return (draw & 4) != 0 ? -size : size;
      }
      default:
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(draw >> 32));
    }
  }

  // Any finite double from the subnormals up to 2^40, of either sign.
  double anyPercent() {
    std::uint64_t draw = next();
    std::uint64_t field = (draw >> 52 & 0x7FF) % (1023 + 41);
    return std::bit_cast<double>((draw & 0x800FFFFFFFFFFFFF) | field << 52);
  }

 private:
  // A value from 1 to 2^bits - 1 whose bit length is uniform.
  std::uint64_t magnitude(std::uint64_t draw, int bits) {
    int length = 1 + static_cast<int>(draw % static_cast<std::uint64_t>(bits));
    std::uint64_t value = next() >> (64 - length);
    return value | std::uint64_t{1} << (length - 1);
  }

  std::uint64_t state_;
};

// Mixes every percent and fill count of a fixed set of inputs into one number: all periods of
// up to 300 days, every width from -150 to 150 on the periods of up to 30 days, and a sample of
// inputs of every magnitude.
template <typename Percent, typename Fill>
std::uint64_t digestOf(Percent percentOf, Fill fillOf) {
  std::uint64_t digest = 0xCBF29CE484222325;
  auto mix = [&digest](std::uint64_t value) { digest = (digest ^ value) * 0x100000001B3; };
  for (std::int32_t total = 1; total <= 300; ++total) {
    for (std::int32_t passed = 0; passed < total; ++passed) {
      double percent = percentOf(passed, total);
      mix(bitsOf(percent));
      for (std::int32_t width = -150; total <= 30 && width <= 150; ++width)
        mix(static_cast<std::uint32_t>(fillOf(width, percent)));
    }
  }
  InputSource source(20240315);
  for (int round = 0; round < 100000; ++round) {
    std::int32_t total = source.total();
    double percent = percentOf(source.below(total), total);
    mix(bitsOf(percent));
    mix(static_cast<std::uint32_t>(fillOf(source.width(), percent)));
  }
  return digest;
}

// Recorded from the x87 long double computation; checks that this platform agrees with it.
constexpr std::uint64_t kX87Digest = 0xA851B7FFFCA5F86;

TEST(RecordedX87ResultsTest, AreTheResultsHereToo) {
  EXPECT_EQ(digestOf(periodPercent, barFillCount), kX87Digest);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

// The same computations in x87 long double arithmetic. Every operand and result is volatile, so
// that nothing is folded at compile time and each step is rounded to 64 bits on its own.
double x87Percent(std::int32_t daysPassed, std::int32_t totalDays) {
  volatile long double passed =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(daysPassed) + 1u);
  volatile long double total = totalDays;
  volatile long double hundred = 100;
  volatile long double share = passed / total;
  volatile long double product = share * hundred;
  return static_cast<double>(product);
}

std::int32_t x87FillCount(std::int32_t width, double percent) {
  volatile long double bar = width;
  volatile long double hundred = 100;
  volatile long double factor = percent;
  volatile long double share = bar / hundred;
  volatile long double product = share * factor;
  long double value = product;
  std::int32_t count;
  // The x87 conversion itself, in the current rounding mode: to nearest, ties to even.
  __asm__("fistpl %0" : "=m"(count) : "t"(value) : "st");
  return count;
}

// Why the x87 results cannot serve as a reference here, or null when they can.
const char* x87Unavailable() {
  if (std::numeric_limits<long double>::digits != 64)
    return "long double is not the x87 extended format in this build";
  volatile long double one = 1;
  volatile long double tiny = 0x1p-63L;
  volatile long double sum = one + tiny;
  if (sum == one)
    return "the x87 precision control rounds to fewer than 64 bits here";
  return nullptr;
}

// Counts mismatches and reports the first few with their inputs.
class MismatchLog {
 public:
  template <typename Input>
  void check(bool same, const Input& describe) {
    if (same)
      return;
    if (++count_ <= 10)
      ADD_FAILURE() << describe();
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

double comparePercent(MismatchLog& log, std::int32_t daysPassed, std::int32_t totalDays) {
  double mine = periodPercent(daysPassed, totalDays);
  double x87 = x87Percent(daysPassed, totalDays);
  log.check(bitsOf(mine) == bitsOf(x87), [&] {
    return testing::Message() << "percent of " << daysPassed << ", " << totalDays << ": " << mine
                              << " against " << x87;
  });
  return mine;
}

void compareFill(MismatchLog& log, std::int32_t width, double percent) {
  std::int32_t mine = barFillCount(width, percent);
  std::int32_t x87 = x87FillCount(width, percent);
  log.check(mine == x87, [&] {
    return testing::Message() << "fill of " << width << ", " << percent << ": " << mine
                              << " against " << x87;
  });
}

TEST(X87ComparisonTest, EdgeRowsAgree) {
  if (const char* reason = x87Unavailable())
    GTEST_SKIP() << reason;
  const std::int32_t pairs[][2] = {{0, 1},
                                   {0, 4},
                                   {0, 3},
                                   {1, 3},
                                   {0, 6},
                                   {0, 31},
                                   {0, 366},
                                   {74, 366},
                                   {6, 8},
                                   {0, 800},
                                   {0, -4},
                                   {-3, 4},
                                   {-1, 5},
                                   {-1, -5},
                                   {4, 0},
                                   {-5, 0},
                                   {-1, 0},
                                   {kInt32Max, 1},
                                   {kInt32Max - 1, kInt32Max},
                                   {0, kInt32Max},
                                   {kInt32Min, kInt32Min}};
  MismatchLog log;
  for (const auto& pair : pairs)
    comparePercent(log, pair[0], pair[1]);
  const double percents[] = {25.0,
                             87.5,
                             16.666666666666668,
                             3.225806451612903,
                             100.0,
                             -50.0,
                             -0.0,
                             5e-324,
                             1e300,
                             200.0,
                             kInfinity,
                             kNan};
  const std::int32_t widths[] = {0,  1,  -1, 3,   -3,  4,   7,         10,        -10,
                                 15, 20, 60, -60, 255, 256, kInt32Max, kInt32Min, kInt32Min + 1};
  for (double percent : percents) {
    for (std::int32_t width : widths)
      compareFill(log, width, percent);
  }
  EXPECT_EQ(log.count(), 0);
}

TEST(X87ComparisonTest, RandomInputsAgree) {
  if (const char* reason = x87Unavailable())
    GTEST_SKIP() << reason;
  MismatchLog log;
  // Every period of up to 1000 days, and every width up to 100 on those of up to 100 days.
  for (std::int32_t total = 1; total <= 1000; ++total) {
    for (std::int32_t passed = 0; passed < total; ++passed) {
      double percent = comparePercent(log, passed, total);
      for (std::int32_t width = 1; total <= 100 && width <= 100; ++width)
        compareFill(log, width, percent);
    }
  }
  InputSource source(0x0573E1);
  for (int round = 0; round < 10000000; ++round) {
    std::int32_t total = source.total();
    std::int32_t passed = source.below(total);
    if (round % 16 == 0) {
      // Now and then any pair at all, and any finite percent.
      total = static_cast<std::int32_t>(static_cast<std::uint32_t>(source.next()));
      passed = static_cast<std::int32_t>(static_cast<std::uint32_t>(source.next()));
      comparePercent(log, passed, total);
      compareFill(log, source.width(), source.anyPercent());
      continue;
    }
    double percent = comparePercent(log, passed, total);
    compareFill(log, source.width(), percent);
  }
  EXPECT_EQ(log.count(), 0);
}

TEST(X87ComparisonTest, ConversionToDoubleAgreesOverTheWholeRange) {
  if (const char* reason = x87Unavailable())
    GTEST_SKIP() << reason;
  InputSource source(1022);
  MismatchLog log;
  for (int round = 0; round < 1000000; ++round) {
    // Significands with long runs of ones or zeros below the last place reach the ties.
    std::uint64_t significand = source.next() | kTop;
    if (round % 4 == 0)
      significand = (significand >> 11 << 11) | (round % 8 == 0 ? 0x400 : 0x3FF);
    auto exponent = static_cast<std::int32_t>(source.next() % 2300) - 1150 - 63;
    double mine = extendedToDouble({significand, exponent});
    volatile long double value = std::ldexp(static_cast<long double>(significand), exponent);
    double x87 = static_cast<double>(value);
    log.check(bitsOf(mine) == bitsOf(x87), [&] {
      return testing::Message() << significand << " x 2^" << exponent << ": " << mine << " against "
                                << x87;
    });
  }
  EXPECT_EQ(log.count(), 0);
}

TEST(X87ComparisonTest, RecordedResultsAreTheX87Ones) {
  if (const char* reason = x87Unavailable())
    GTEST_SKIP() << reason;
  EXPECT_EQ(digestOf(x87Percent, x87FillCount), kX87Digest);
}

#else

TEST(X87ComparisonTest, RandomInputsAgree) {
  GTEST_SKIP() << "no x87 arithmetic to compare with on this target: long double has "
               << std::numeric_limits<long double>::digits << " significand bits";
}

#endif

}  // namespace
}  // namespace ostrel
