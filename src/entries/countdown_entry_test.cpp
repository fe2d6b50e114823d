// The one walk of handleCommonCountdownLine against the full way, on lines made to be common
// and on lines one step away from it.
#include "entries/countdown_entry.h"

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
  // Names of the set in both cases, text, and now and then what keeps a line off the walk:
  // a name misspelt or cut short, a byte above 127, a "%" with no letter.
  std::string pattern() {
    static const std::vector<std::string> common = {
        "%DPAST", "%DREMAIN", "%DTOKEN", "%hpast", "%HREMAIN", "%HTOKEN",
        "%MPAST", "%mremain", "%MTOKEN", "%QUOTE", " ",        "in ",
        "x",      ", ",       "7",       "%",      "%%"};
    static const std::vector<std::string> odd = {"%DPAS", "%DTOKENS", "%XYZ", "\xE1", "%Q"};
    std::string text;
    for (unsigned count = below(6); count > 0; --count)
      text += oneIn(12) ? pick(odd) : pick(common);
    if (oneIn(20))
      text += std::string(200 + below(40), 'y') + "%DPAST%HPAST%MPAST";
    return text;
  }

  std::string date() {
    const std::string plain = std::to_string(1 + below(31)) + "/" + std::to_string(1 + below(12)) +
                              "/" + std::to_string(1990 + below(60));
    if (!oneIn(6))
      return plain;
    return pick({" " + plain, plain + " ", "31/2/2024", "1/13/2024", "1/1/24", "+1/1/2024",
                 "01/01/2024", "0x1/1/2024", "1/1", "1/1/2024/", "-1/1/2024"});
  }

  std::string line() {
    std::string text = oneIn(30) ? "x" : "\"";
    text += pattern() + "\"";
    if (oneIn(10))
      text += " ignored";
    text += ',';
    text += date();
    text += ',';
    text += pick({"a.txt", " b.txt ", "c d.txt", "n ;note", "", "a.txt"});
    return oneIn(10) ? std::string(2, ' ').append(text).append(2, ' ') : text;
  }

  ClockReading clock() {
    return {static_cast<std::uint16_t>(1990 + below(60)), static_cast<std::uint16_t>(1 + below(12)),
            static_cast<std::uint16_t>(1 + below(28)), static_cast<std::uint16_t>(below(24))};
  }
};

TEST(HandleCommonCountdownLine, GivesWhatTheFullWayGivesAndIsTakenOften) {
  Lines lines;
  const int rounds = 20000;
  const testing::WalkCounts counts = testing::checkWalkAgainstFullWay(
      [&lines] { return std::pair(lines.line(), lines.clock()); }, handleCommonCountdownLine,
      handleCountdownLineInFull, rounds);
  // Both ways are what this test is about: the walk taken often, and declined often.
  EXPECT_GT(counts.walked, rounds / 4);
  EXPECT_LT(counts.walked, rounds * 3 / 4);
}

}  // namespace
}  // namespace ostrel
