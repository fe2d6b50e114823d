// buildProgressBar with any glyphs, width and fill count; periodPercent, its text and
// barFillCount for any valid place in a period. Input: base glyph, mark glyph, a style byte,
// then width, fill count, total days and days passed as 32-bit little-endian values. Eight more
// bytes, when there, are a double for formatFixed2, and the two day counts are then also tried
// as they stand, outside any period.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_support.h"
#include "reference_fill.h"
#include "templates/period_percent.h"
#include "templates/progress_bar.h"
#include "text/fixed2_text.h"

namespace ostrel::fuzz {
namespace {

std::int32_t readInt32(const std::uint8_t* data) {
  const std::uint32_t bits =
      data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
  return static_cast<std::int32_t>(bits);
}

void checkBar(unsigned char base, unsigned char mark, std::int32_t width, std::int32_t fillCount,
              bool filled) {
  const ShortText bar = buildProgressBar(base, mark, width, fillCount, filled);
  const std::size_t expectedLength = width <= 0 ? 0 : width > 255 ? 255 : width;
  FUZZ_CHECK(static_cast<std::size_t>(bar.length()) == expectedLength);
  for (char byte : bar.view()) {
    FUZZ_CHECK(static_cast<unsigned char>(byte) == base ||
               static_cast<unsigned char>(byte) == mark);
  }
  FUZZ_CHECK(bar.view() == referenceBar(base, mark, width, fillCount, filled));
}

// The text is `value` rounded to two decimals from its 17-digit form: within half a hundredth,
// and up to 0.00002 more where a third decimal 4 counts as 9 (12.344981 shows as 12.35).
bool showsRounded(const ShortText& text, double value) {
  double shown = -1;
  std::from_chars(text.view().data(), text.view().data() + text.length(), shown);
  return std::fabs(shown - value) <= 0.00502 + value * 1e-15;
}

void checkPercent(std::int32_t daysPassed, std::int32_t totalDays, std::int32_t width) {
  const double percent = periodPercent(daysPassed, totalDays);
  FUZZ_CHECK(percent > 0 && percent <= 100);
  if (daysPassed + 1 == totalDays)
    FUZZ_CHECK(percent == 100);
  const ShortText text = formatFixed2(percent);
  FUZZ_CHECK(isPercentText(text.view()));
  FUZZ_CHECK(showsRounded(text, percent));

  const std::int32_t fillCount = barFillCount(width, percent);
  const double exact = static_cast<double>(width) * percent / 100;
  FUZZ_CHECK(std::fabs(fillCount - exact) <= 0.5 + 1e-6);
  if (width >= 0)
    FUZZ_CHECK(fillCount >= 0 && fillCount <= width);
  else
    FUZZ_CHECK(fillCount <= 0 && fillCount >= width);
}

// Any double: two decimals for what has them, 0.00 for what has none, never over 255 bytes.
void checkFixed2(double value) {
  const ShortText text = formatFixed2(value);
  if (!(value >= 0) || std::isinf(value)) {
    FUZZ_CHECK(text.view() == "0.00");
    return;
  }
  if (value >= 1e250) {
    FUZZ_CHECK(text.view().find_first_not_of("0123456789.") == std::string_view::npos);
    return;
  }
  FUZZ_CHECK(isPercentText(text.view()));
  FUZZ_CHECK(showsRounded(text, value));
}

}  // namespace
}  // namespace ostrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel;
  using namespace ostrel::fuzz;
  if (size < 19)
    return 0;
  const unsigned char base = data[0];
  const unsigned char mark = data[1];
  const bool filled = (data[2] & 1) != 0;
  const std::int32_t width = readInt32(data + 3);
  const std::int32_t fillCount = readInt32(data + 7);
  checkBar(base, mark, width, fillCount, filled);

  // Any place that the period entries can ask for: 0 <= daysPassed < totalDays.
  const std::uint32_t totalDays =
      1 + static_cast<std::uint32_t>(readInt32(data + 11)) % 0x7FFFFFFFu;
  const std::uint32_t daysPassed = static_cast<std::uint32_t>(readInt32(data + 15)) % totalDays;
  checkPercent(static_cast<std::int32_t>(daysPassed), static_cast<std::int32_t>(totalDays), width);
  if (size < 27)
    return 0;

  double value;
  std::memcpy(&value, data + 19, sizeof value);
  checkFixed2(value);
  // Pairs that no period gives still give a value, and a fill count, without failing.
  const double outside = periodPercent(readInt32(data + 15), readInt32(data + 11));
  checkFixed2(outside);
  barFillCount(width, outside);
  barFillCount(width, value);
  return 0;
}
