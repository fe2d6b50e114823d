// The one walk of handleCommonCountdownLine against the full way, on lines made to be common
// and on lines one step away from it.
#include "entries/countdown_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

// The lines stored and the names registered, in order.
struct Stored {
  std::vector<std::pair<std::string, std::uint32_t>> lines;
  std::vector<std::string> files;
  bool emptyNameGiven;

  bool operator==(const Stored&) const = default;
};

Stored storedIn(const OutputCollections& output) {
  Stored stored{{}, {}, output.emptyNameGiven};
  for (std::size_t line = 0; line < output.lines.size(); ++line)
    stored.lines.emplace_back(output.lines.text(line), output.lines.fileId(line));
  for (std::uint32_t id = 0; id < output.files.size(); ++id)
    stored.files.emplace_back(output.files.name(id));
  return stored;
}

std::ostream& operator<<(std::ostream& out, const Stored& stored) {
  for (const auto& [text, id] : stored.lines)
    out << "[" << text << "] -> " << id << "; ";
  return out << stored.files.size() << " files, empty name " << stored.emptyNameGiven;
}

class Lines {
 public:
  std::string pick(const std::vector<std::string>& choices) {
    return choices[engine_() % choices.size()];
  }
  bool oneIn(unsigned count) { return engine_() % count == 0; }

  // Names of the set in both cases, text, and now and then what keeps a line off the walk:
  // a name misspelt or cut short, a byte above 127, a "%" with no letter.
  std::string pattern() {
    static const std::vector<std::string> common = {
        "%DPAST", "%DREMAIN", "%DTOKEN", "%hpast", "%HREMAIN", "%HTOKEN",
        "%MPAST", "%mremain", "%MTOKEN", "%QUOTE", " ",        "in ",
        "x",      ", ",       "7",       "%",      "%%"};
    static const std::vector<std::string> odd = {"%DPAS", "%DTOKENS", "%XYZ", "\xE1", "%Q"};
    std::string text;
    for (unsigned count = engine_() % 6; count > 0; --count)
      text += oneIn(12) ? pick(odd) : pick(common);
    if (oneIn(20))
      text += std::string(200 + engine_() % 40, 'y') + "%DPAST%HPAST%MPAST";
    return text;
  }

  std::string date() {
    const std::string plain = std::to_string(1 + engine_() % 31) + "/" +
                              std::to_string(1 + engine_() % 12) + "/" +
                              std::to_string(1990 + engine_() % 60);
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
    text += "," + date() + "," + pick({"a.txt", " b.txt ", "c d.txt", "n ;note", "", "a.txt"});
    return oneIn(10) ? "  " + text + "  " : text;
  }

  ClockReading clock() {
    return {static_cast<std::int32_t>(1990 + engine_() % 60),
            static_cast<std::int32_t>(1 + engine_() % 12),
            static_cast<std::int32_t>(1 + engine_() % 28),
            static_cast<std::int32_t>(engine_() % 24)};
  }

 private:
  std::mt19937 engine_{20261225};
};

TEST(HandleCommonCountdownLine, GivesWhatTheFullWayGivesAndIsTakenOften) {
  Lines lines;
  int walked = 0;
  const int rounds = 20000;
  for (int round = 0; round < rounds; ++round) {
    const ShortText line(lines.line());
    const ClockReading clock = lines.clock();
    MemoryBudget budget;
    OutputCollections common(budget);
    OutputCollections full(budget);
    const LineVerdict verdict = handleCountdownLineInFull(line, clock, full);
    if (!handleCommonCountdownLine(line, clock, common)) {
      ASSERT_EQ(storedIn(common), storedIn(OutputCollections(budget))) << line.view();
      continue;
    }
    ++walked;
    ASSERT_TRUE(verdict.accepted) << line.view() << ": " << verdict.reason;
    ASSERT_TRUE(verdict.warnings.empty()) << line.view() << ": " << verdict.warnings.front();
    ASSERT_EQ(storedIn(common), storedIn(full)) << line.view();
  }
  // Both ways are what this test is about: the walk taken often, and declined often.
  EXPECT_GT(walked, rounds / 4);
  EXPECT_LT(walked, rounds * 3 / 4);
}

}  // namespace
}  // namespace ostrel
