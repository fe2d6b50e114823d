#include "entries/line_cutter.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace ostrel {
namespace {

// The fields are views of the line: a temporary line would leave them dangling.
static_assert(std::is_constructible_v<LineCutter, const ShortText&>);
static_assert(!std::is_constructible_v<LineCutter, ShortText>);

TEST(LineCutter, CutsFieldsFromTheFrontAsViewsOfTheLine) {
  const ShortText line("  [tpl\" skipped ,1/2/3 , name, with commas  ");
  LineCutter cutter(line);
  EXPECT_EQ(cutter.openingByte(), '[');
  EXPECT_EQ(cutter.takeUntil('"'), "tpl");
  EXPECT_TRUE(cutter.skipPast(','));
  EXPECT_EQ(cutter.takeUntil(','), "1/2/3 ");
  EXPECT_EQ(cutter.takeUntil(';'), std::nullopt);
  EXPECT_EQ(cutter.rest(), " name, with commas");
  EXPECT_GE(cutter.rest().data(), reinterpret_cast<const char*>(line.bytes()));
  const ShortText spaces("   ");
  EXPECT_TRUE(LineCutter(spaces).blank());
}

}  // namespace
}  // namespace ostrel
