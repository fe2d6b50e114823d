// Chunks of a control file, however they are cut, give the lines of the whole file.
#include "driver/chunk_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "driver/chunk_lines.h"
#include "support/fake_file_system.h"

namespace ostrel {
namespace {

// The defaulted comparison covers the line count too, so a chunked reading that loses or adds an
// empty or comment line fails even when the handed lines agree.
struct Lines {
  std::vector<std::string> handed;     // what the handler received
  std::vector<std::uint64_t> refused;  // line numbers refused for a cut file name
  std::uint64_t count = 0;
  bool operator==(const Lines&) const = default;
};

// Stores each line it is given, so that the output shows what handleChunk passed on; a failed
// store is reported as a shortage of memory.
LineVerdict keepLine(const ShortText& line, const ClockReading&, OutputCollections& output) {
  LineVerdict verdict;
  verdict.outOfMemory = !addOutputLine(line, ShortText("f"), output);
  return verdict;
}

// The reading rules written out plainly, a byte at a time.
Lines referenceLines(std::string bytes) {
  // The cut at SUB comes first; without one, find gives npos and substr keeps everything.
  bytes = bytes.substr(0, bytes.find('\x1A'));
  if (bytes.starts_with("\xEF\xBB\xBF"))
    bytes.erase(0, 3);
  Lines lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos)
      end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    ++lines.count;
    if (!line.empty() && line[0] != ';') {
      // A line of 300 bytes with only spaces from index 255 on is handed over as its first 255
      // bytes; with an x at index 280 its number goes to refused instead.
      if (line.size() > 255 && line.find_first_not_of(' ', 255) != std::string::npos)
        lines.refused.push_back(lines.count);
      else
        lines.handed.push_back(line.substr(0, 255));
    }
    start = end + 1;
    // CR LF counts as one line end: in "a\r\nb" end is 1 and start moves on to 3, while LF CR
    // would give an empty line in between.
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n')
      ++start;
  }
  return lines;
}

Lines chunkedLines(const std::string& bytes, std::size_t readBytes, std::size_t chunkBytes) {
  testing::FakeFileSystem files(testing::Files{{"control.ctl", bytes}});
  files.limitReads(readBytes);
  FileResult<std::unique_ptr<ReadableFile>> file = files.openForReading("control.ctl");
  ChunkReader reader(*file.value(), chunkBytes);
  MemoryBudget budget;
  Lines lines;
  std::string chunk;
  while (reader.next(chunk)) {
    ChunkResult result(budget);
    handleChunk(chunk, keepLine, ClockReading{}, result.output, result);
    for (std::size_t line = 0; line < result.output.lines.size(); ++line)
      lines.handed.emplace_back(result.output.lines.text(line));
    for (const LineEvent& event : result.events)
      lines.refused.push_back(lines.count + event.line);
    lines.count += result.lineCount;
  }
  EXPECT_EQ(reader.error(), 0);
  return lines;
}

// Short and long lines of a few kinds of bytes, every kind of line end, now and then a line
// far longer than a chunk, a byte-order mark or a SUB.
std::string randomControlFile(std::mt19937& engine) {
  static constexpr char kBytes[] = {'a', 'b', ' ', ' ', ';', '\r', '\n', '\n'};
  std::string bytes = engine() % 4 == 0 ? "\xEF\xBB\xBF" : "";
  std::size_t size = engine() % 20000;
  while (bytes.size() < size) {
    switch (engine() % 200) {
      case 0:
        // About one draw in 200 adds 3000 to 11999 equal bytes, so that lines run on past several
        // of the smaller chunks.
        bytes.append(3000 + engine() % 9000, engine() % 2 == 0 ? ' ' : 'x');
        break;
      case 1:
        bytes += engine() % 8 == 0 ? '\x1A' : 'c';
        break;
      default:
        bytes += kBytes[engine() % sizeof kBytes];
    }
  }
  return bytes;
}

TEST(ChunkReader, ChunksOfEverySizeGiveTheLinesOfTheWholeFile) {
  // The seed is fixed, so that a file number in a failure can be generated again.
  std::mt19937 engine(20261222);
  for (int file = 0; file < 300; ++file) {
    std::string bytes = randomControlFile(engine);
    Lines expected = referenceLines(bytes);
    // The sizes go from less than a line to 1 MiB, which is more than any file generated here.
    for (std::size_t chunkBytes : {std::size_t{1}, std::size_t{3}, std::size_t{64},
                                   std::size_t{1000}, std::size_t{1} << 20}) {
      std::size_t readBytes = 1 + engine() % 5000;
      SCOPED_TRACE(::testing::Message() << "file " << file << ", chunks of " << chunkBytes
                                        << ", reads of " << readBytes);
      ASSERT_EQ(chunkedLines(bytes, readBytes, chunkBytes), expected);
    }
  }
}

TEST(ChunkReader, AReadErrorDropsTheLineItCutShort) {
  testing::FakeFileSystem files(testing::Files{{"control.ctl", "one\r\ntwo\r\nthree"}});
  files.fail("control.ctl", FileStep::read, 5, 13);
  FileResult<std::unique_ptr<ReadableFile>> file = files.openForReading("control.ctl");
  // Chunks of 4 bytes are shorter than each 5-byte line, yet whole lines must come out, and
  // nothing of "three" once its read fails.
  ChunkReader reader(*file.value(), 4);
  std::string all;
  std::string chunk;
  while (reader.next(chunk))
    all += chunk;
  EXPECT_EQ(all, "one\r\ntwo\r\n");
  EXPECT_EQ(reader.error(), 5);
}

}  // namespace
}  // namespace ostrel
