// The one walk of handleCommonPeriodLine against the full way, on lines made to be common and
// on lines one step away from it.
#include "entries/period_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/one_walk_check.h"

namespace ostrel {
namespace {

class Lines : public testing::Picks {
 public:
  // Names of the set, text, and now and then what keeps a line off the walk.
  std::string pattern() {
    static const std::vector<std::string> common = {
        "%PERCENTS", "%PROGRESS1", "%progress2", "%HPAST",   "%HPTOKEN", "%HREMAIN",
        "%HRTOKEN",  "%DPAST",     "%DPTOKEN",   "%dremain", "%DRTOKEN", "%MPAST",
        "%MPTOKEN",  "%MREMAIN",   "%MRTOKEN",   "%QUOTE",   " ",        "[",
        "] ",        "%",          "1",          "x "};
    static const std::vector<std::string> odd = {"%PROGRESS", "%PERCENT", "%XY", "\xE1", "%Q"};
    std::string text;
    for (unsigned count = below(6); count > 0; --count)
      text += oneIn(12) ? pick(odd) : pick(common);
    if (oneIn(20))
      text += std::string(150 + below(60), 'y') + "%PROGRESS1%PROGRESS2";
    return text;
  }

  std::string line() {
    static const std::vector<std::string> dates = {
        "1/1/0",  "31/12/0",  "1/9/-1", "31/5/0", "25/-1/0",   "24/0/0",    "-6/0/0",
        "0/0/0",  "1/6/0",    "31/8/0", "1/1/0",  "1/13/0",    "1/1/2019",  "31/12/2020",
        " 1/1/0", "1/1/2025", "1/3/0",  "31/3/0", "15/3/2024", "14/3/2024", "+1/1/0"};
    const std::string fields[] = {
        oneIn(30) ? "x" : "\"",
        pattern(),
        oneIn(10) ? "\" \"" : "\"\"",
        pick({"-#", "..", "_#", "-#", "ab", "%.", "\xD0\x90", "-#x\"", "-", "-#"}),
        oneIn(10) ? "\" skipped," : "\",",
        pick({"10", "20", "5", "300", "0", "-3", " 7", "x"}),
        ",",
        pick(dates),
        ",",
        pick(dates),
        ",",
        pick({"a.txt", " b.txt ", "c d.txt", "n ;note", "", "a.txt"})};
    std::string text = oneIn(10) ? "  " : "";
    for (const std::string& field : fields)
      text += field;
    return oneIn(10) ? text.append(2, ' ') : text;
  }

  ClockReading clock() {
    return {static_cast<std::uint16_t>(2018 + below(10)), static_cast<std::uint16_t>(1 + below(12)),
            static_cast<std::uint16_t>(1 + below(28)), static_cast<std::uint16_t>(below(24))};
  }
};

TEST(HandleCommonPeriodLine, GivesWhatTheFullWayGivesAndIsTakenOften) {
  Lines lines;
  const int rounds = 20000;
  const testing::WalkCounts counts =
      testing::checkWalkAgainstFullWay([&lines] { return std::pair(lines.line(), lines.clock()); },
                                       handleCommonPeriodLine, handlePeriodLineInFull, rounds);
  // Both ways are what this test is about: the walk taken often, and declined often, and
  // taken by periods that hold today as well as by ones that do not.
  EXPECT_GT(counts.walked, rounds / 5);
  EXPECT_LT(counts.walked, rounds * 3 / 4);
  EXPECT_GT(counts.named, counts.walked / 5);
  EXPECT_LT(counts.named, counts.walked * 4 / 5);
}

}  // namespace
}  // namespace ostrel
