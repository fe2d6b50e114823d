/*
 * Checks the collections through addOutputLine and absorb, with the real file set and line list
 * behind them. The cases cover the order and uniqueness of names, the order of lines, empty texts
 * and names, data that spans many blocks, a budget that runs out, and chunks that are merged. Each
 * test has its own budget, unlimited except where running out is the point.
 */
#include "output/output_collections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// A numbered name; appended rather than joined with +, which GCC 12 at -O3 warns about wrongly.
std::string numbered(const char* prefix, int number) {
  std::string name(prefix);
  name.append(std::to_string(number));
  return name;
}

// Goes through idsInNameOrder, so comparing the result checks sorting and uniqueness together.
std::vector<std::string> namesInOrder(const OutputFileSet& files) {
  std::vector<std::string> names;
  for (std::uint32_t id : files.idsInNameOrder())
    names.emplace_back(files.name(id));
  return names;
}

TEST(OutputCollections, NamesAreKeptOnceInUnsignedByteOrder) {
  MemoryBudget budget;
  OutputCollections output(budget);
  // The byte E0 comes after the ASCII letters only when compared as unsigned; as a signed char it
  // would be negative and come first.
  for (const char* name : {"b.txt", "B.txt", "a.txt.old", "a.txt", "b.txt", "\xE0.txt", "a.txt"}) {
    ASSERT_TRUE(addOutputLine(ShortText("line"), ShortText(name), output));
  }
  EXPECT_EQ(namesInOrder(output.files),
            (std::vector<std::string>{"B.txt", "a.txt", "a.txt.old", "b.txt", "\xE0.txt"}));
  // Seven lines under five names: a repeated name adds no file, but its line is kept.
  EXPECT_EQ(output.lines.size(), 7u);
}

TEST(OutputCollections, LinesKeepTheirOrderTextAndFile) {
  MemoryBudget budget;
  OutputCollections output(budget);
  ASSERT_TRUE(addOutputLine(ShortText("first"), ShortText("x.txt"), output));
  ASSERT_TRUE(addOutputLine(ShortText("second"), ShortText("y.txt"), output));
  ASSERT_TRUE(addOutputLine(ShortText("first"), ShortText("x.txt"), output));
  ASSERT_EQ(output.lines.size(), 3u);
  EXPECT_EQ(output.lines.text(1), "second");
  EXPECT_EQ(output.files.name(output.lines.fileId(1)), "y.txt");
  // Equal lines are not merged, but both share the one id of x.txt.
  EXPECT_EQ(output.lines.fileId(0), output.lines.fileId(2));
}

TEST(OutputCollections, EmptyTextRegistersTheNameOnly) {
  MemoryBudget budget;
  OutputCollections output(budget);
  EXPECT_TRUE(addOutputLine(ShortText(""), ShortText("empty.txt"), output));
  EXPECT_EQ(output.lines.size(), 0u);
  EXPECT_EQ(namesInOrder(output.files), std::vector<std::string>{"empty.txt"});
}

TEST(OutputCollections, EmptyNameKeepsNothingButIsRemembered) {
  MemoryBudget budget;
  OutputCollections output(budget);
  EXPECT_TRUE(addOutputLine(ShortText("text"), ShortText(""), output));
  EXPECT_EQ(output.lines.size(), 0u);
  EXPECT_EQ(output.files.size(), 0u);
  EXPECT_TRUE(output.emptyNameGiven);
}

// Enough text (about 2.5 MB) to fill blocks of every size, the large ones too.
TEST(OutputCollections, ManyLinesAndNamesStayExact) {
  MemoryBudget budget;
  OutputCollections output(budget);
  const std::string longText(255, 'L');
  for (int line = 0; line < 60000; ++line) {
    // Every seventh text has 256 to 260 bytes, one to five digits and 255 letters, so ShortText
    // has to cut it to the 255 bytes expected below.
    std::string text = std::to_string(line) + (line % 7 == 0 ? longText : "");
    ASSERT_TRUE(addOutputLine(ShortText(text), ShortText(numbered("f", line % 4000)), output));
  }
  ASSERT_EQ(output.lines.size(), 60000u);
  EXPECT_EQ(output.files.size(), 4000u);
  // 997 is no multiple of 7, so the samples include long lines, such as 0, and short ones, such as
  // 997.
  for (int line = 0; line < 60000; line += 997) {
    std::string expected = (std::to_string(line) + (line % 7 == 0 ? longText : "")).substr(0, 255);
    EXPECT_EQ(output.lines.text(static_cast<std::size_t>(line)), expected);
    EXPECT_EQ(output.files.name(output.lines.fileId(static_cast<std::size_t>(line))),
              numbered("f", line % 4000));
  }
}

TEST(OutputCollections, RunningOutOfMemoryIsReported) {
  MemoryBudget budget(std::size_t{2} << 20);
  OutputCollections output(budget);
  bool kept = true;
  int added = 0;
  // The bound only ends the loop if the budget never refuses: a million texts of 9 bytes need 9
  // MB, far more than 2 MiB.
  while (kept && added < 1000000) {
    kept = addOutputLine(ShortText("some text"), ShortText(numbered("n", added)), output);
    if (kept)
      ++added;
  }
  EXPECT_FALSE(kept);
  EXPECT_GT(added, 0);
  // The refused line is not counted. Its name may have been registered before memory ran out, so
  // the number of files is not compared.
  EXPECT_EQ(output.lines.size(), static_cast<std::size_t>(added));
}

// Chunks handled apart and absorbed in order give what one collection of all lines gives.
TEST(OutputCollections, AbsorbedPartsKeepTheOrderOfTheirLines) {
  MemoryBudget budget;
  OutputCollections whole(budget);
  OutputCollections merged(budget);
  for (int part = 0; part < 5; ++part) {
    OutputCollections chunk(budget);
    for (int line = 0; line < 3000; ++line) {
      std::string text =
          numbered("p", part) + numbered(" line ", line) + std::string(line % 200, 'x');
      std::string name = numbered("f", (line * 7 + part) % 50);
      ASSERT_TRUE(addOutputLine(ShortText(text), ShortText(name), whole));
      ASSERT_TRUE(addOutputLine(ShortText(text), ShortText(name), chunk));
    }
    // Only the fourth chunk sets the flag, so it must also survive absorbing the fifth, which does
    // not have it.
    if (part == 3) {
      ASSERT_TRUE(addOutputLine(ShortText("x"), ShortText(""), chunk));
    }
    ASSERT_TRUE(merged.absorb(std::move(chunk)));
  }
  ASSERT_EQ(merged.lines.size(), whole.lines.size());
  EXPECT_EQ(namesInOrder(merged.files), namesInOrder(whole.files));
  for (std::size_t line = 0; line < whole.lines.size(); ++line) {
    ASSERT_EQ(merged.lines.text(line), whole.lines.text(line));
    ASSERT_EQ(merged.files.name(merged.lines.fileId(line)),
              whole.files.name(whole.lines.fileId(line)));
  }
  EXPECT_TRUE(merged.emptyNameGiven);
  // Lines added after the parts go on after theirs.
  ASSERT_TRUE(addOutputLine(ShortText("after"), ShortText("f1"), merged));
  // The line is in a new segment behind the five absorbed ones, so this index is found only by
  // passing all of them.
  EXPECT_EQ(merged.lines.text(merged.lines.size() - 1), "after");
}

}  // namespace
}  // namespace ostrel
