/*
 * Checks that a formatted name parses back to its process id and that near misses of the pattern
 * are refused.
 */
#include "files/temporary_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ostrel {
namespace {

TEST(TemporaryName, IsReadBackAsItsProcess) {
  char name[64];
  std::size_t length = formatTemporaryName(name, sizeof name, 4194303, 4294967295u);
  EXPECT_EQ(std::string(name, length), ".ostrel-4194303-4294967295.tmp");
  EXPECT_EQ(processOfTemporaryName(name), 4194303u);
  // This name takes 15 characters and a zero byte, so 10 bytes are too few.
  EXPECT_EQ(formatTemporaryName(name, 10, 1, 1), 0u);
}

// Only the exact pattern counts: a later run removes what it matches.
TEST(TemporaryName, OtherNamesHaveNoProcess) {
  for (const char* name : {".ostrel-12-.tmp", ".ostrel--3.tmp", ".ostrel-12-3.tmp.x",
                           ".ostrel-12-3x.tmp", "ostrel-12-3.tmp", ".ostrel-12.tmp",
                           ".ostrel-1-2-3.tmp", ".ostrel-12345678901-3.tmp", ".ostrel-+1-3.tmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(processOfTemporaryName(name), std::nullopt);
  }
  // Zero is a number like the others here, distinct from no result.
  EXPECT_EQ(processOfTemporaryName(".ostrel-0-0.tmp"), 0u);
}

}  // namespace
}  // namespace ostrel
