// The one walk of handleCommonPeriodLine against the full way, on lines made to be common and
// on lines one step away from it.
#include "entries/period_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

std::vector<std::pair<std::string, std::string>> storedIn(const OutputCollections& output) {
  std::vector<std::pair<std::string, std::string>> stored;
  for (std::size_t line = 0; line < output.lines.size(); ++line) {
    stored.emplace_back(output.lines.text(line), output.files.name(output.lines.fileId(line)));
  }
  for (std::uint32_t id = 0; id < output.files.size(); ++id)
    stored.emplace_back("file", output.files.name(id));
  stored.emplace_back("empty name", output.emptyNameGiven ? "yes" : "no");
  return stored;
}

class Lines {
 public:
  std::string pick(const std::vector<std::string>& choices) {
    return choices[engine_() % choices.size()];
  }
  bool oneIn(unsigned count) { return engine_() % count == 0; }

  // Names of the set, text, and now and then what keeps a line off the walk.
  std::string pattern() {
    static const std::vector<std::string> common = {
        "%PERCENTS", "%PROGRESS1", "%progress2", "%HPAST",   "%HPTOKEN", "%HREMAIN",
        "%HRTOKEN",  "%DPAST",     "%DPTOKEN",   "%dremain", "%DRTOKEN", "%MPAST",
        "%MPTOKEN",  "%MREMAIN",   "%MRTOKEN",   "%QUOTE",   " ",        "[",
        "] ",        "%",          "1",          "x "};
    static const std::vector<std::string> odd = {"%PROGRESS", "%PERCENT", "%XY", "\xE1", "%Q"};
    std::string text;
    for (unsigned count = engine_() % 6; count > 0; --count)
      text += oneIn(12) ? pick(odd) : pick(common);
    if (oneIn(20))
      text += std::string(150 + engine_() % 60, 'y') + "%PROGRESS1%PROGRESS2";
    return text;
  }

  std::string line() {
    std::string text = oneIn(30) ? "x" : "\"";
    text += pattern() + "\"";
    text += oneIn(10) ? " " : "";
    text += "\"" + pick({"-#", "..", "_#", "-#", "ab", "%.", "\xD0\x90", "-#x\"", "-", "-#"});
    text += oneIn(10) ? "\" skipped," : "\",";
    text += pick({"10", "20", "5", "300", "0", "-3", " 7", "x"}) + ",";
    static const std::vector<std::string> dates = {
        "1/1/0",  "31/12/0",  "1/9/-1", "31/5/0", "25/-1/0",   "24/0/0",    "-6/0/0",
        "0/0/0",  "1/6/0",    "31/8/0", "1/1/0",  "1/13/0",    "1/1/2019",  "31/12/2020",
        " 1/1/0", "1/1/2025", "1/3/0",  "31/3/0", "15/3/2024", "14/3/2024", "+1/1/0"};
    text += pick(dates) + "," + pick(dates) + ",";
    text += pick({"a.txt", " b.txt ", "c d.txt", "n ;note", "", "a.txt"});
    return oneIn(10) ? "  " + text + "  " : text;
  }

  ClockReading clock() {
    return {static_cast<std::int32_t>(2018 + engine_() % 10),
            static_cast<std::int32_t>(1 + engine_() % 12),
            static_cast<std::int32_t>(1 + engine_() % 28),
            static_cast<std::int32_t>(engine_() % 24)};
  }

 private:
  std::mt19937 engine_{20261225};
};

TEST(HandleCommonPeriodLine, GivesWhatTheFullWayGivesAndIsTakenOften) {
  Lines lines;
  int walked = 0;
  int filled = 0;
  const int rounds = 20000;
  for (int round = 0; round < rounds; ++round) {
    const ShortText line(lines.line());
    const ClockReading clock = lines.clock();
    MemoryBudget budget;
    OutputCollections common(budget);
    OutputCollections full(budget);
    const LineVerdict verdict = handlePeriodLineInFull(line, clock, full);
    if (!handleCommonPeriodLine(line, clock, common)) {
      ASSERT_EQ(storedIn(common), storedIn(OutputCollections(budget))) << line.view();
      continue;
    }
    ++walked;
    filled += full.files.size() != 0;
    ASSERT_TRUE(verdict.accepted) << line.view() << ": " << verdict.reason;
    ASSERT_TRUE(verdict.warnings.empty()) << line.view() << ": " << verdict.warnings.front();
    ASSERT_EQ(storedIn(common), storedIn(full)) << line.view();
  }
  // Both ways are what this test is about: the walk taken often, and declined often, and
  // taken by periods that hold today as well as by ones that do not.
  EXPECT_GT(walked, rounds / 5);
  EXPECT_LT(walked, rounds * 3 / 4);
  EXPECT_GT(filled, walked / 5);
  EXPECT_LT(filled, walked * 4 / 5);
}

}  // namespace
}  // namespace ostrel
