#pragma once

// The one walk of a line handler against its full way, for the random tests of both kinds.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "entries/entry_handler.h"

namespace ostrel::testing {

/// The draws of the random line makers, from a fixed seed.
class Picks {
 public:
  std::string pick(const std::vector<std::string>& choices) {
    return choices[engine_() % choices.size()];
  }
  bool oneIn(unsigned count) { return engine_() % count == 0; }
  unsigned below(unsigned bound) { return static_cast<unsigned>(engine_() % bound); }

 private:
  std::mt19937 engine_{20261225};
};

/// The lines stored, with the names of their files, then the names registered and the
/// empty-name flag.
inline std::vector<std::pair<std::string, std::string>> storedIn(const OutputCollections& output) {
  std::vector<std::pair<std::string, std::string>> stored;
  for (std::size_t line = 0; line < output.lines.size(); ++line)
    stored.emplace_back(output.lines.text(line), output.files.name(output.lines.fileId(line)));
  for (std::uint32_t id = 0; id < output.files.size(); ++id)
    stored.emplace_back("file", output.files.name(id));
  stored.emplace_back("empty name", output.emptyNameGiven ? "yes" : "no");
  return stored;
}

/// How often the walk took the lines, and how many of those stored a name.
struct WalkCounts {
  int walked = 0;
  int named = 0;
};

/// Hands each line `next` makes, with the clock it makes, to the walk and to the full way:
/// where the walk takes a line, the full way accepts it without a warning and stores the same;
/// where it does not, it leaves the collections as they were.
template <typename NextLine>
WalkCounts checkWalkAgainstFullWay(NextLine next, OneWalk walk, EntryHandler full, int rounds) {
  WalkCounts counts;
  for (int round = 0; round < rounds; ++round) {
    const auto [text, clock] = next();
    const ShortText line(text);
    MemoryBudget budget;
    OutputCollections walked(budget);
    OutputCollections fully(budget);
    const LineVerdict verdict = full(line, clock, fully);
    const std::optional<LineVerdict> taken = walk(line, clock, walked);
    if (!taken) {
      EXPECT_EQ(storedIn(walked), storedIn(OutputCollections(budget))) << text;
      continue;
    }
    ++counts.walked;
    counts.named += fully.files.size() != 0;
    EXPECT_TRUE(taken->accepted && taken->warnings.empty() && !taken->outOfMemory) << text;
    EXPECT_TRUE(verdict.accepted) << text << ": " << verdict.reason;
    EXPECT_TRUE(verdict.warnings.empty()) << text << ": " << verdict.warnings.front();
    EXPECT_EQ(storedIn(walked), storedIn(fully)) << text;
    if (::testing::Test::HasFailure())
      break;
  }
  return counts;
}

}  // namespace ostrel::testing
