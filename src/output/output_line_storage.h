#pragma once

// How an OutputLineList keeps its lines, and the body of forEachLine: for output_line_list.cpp
// and the code that walks every line, so that the list's other users see none of it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "files/large_block.h"
#include "output/memory_budget.h"
#include "output/output_line_list.h"

namespace ostrel {

struct OutputLineList::Line {
  std::uint32_t block;
  std::uint32_t offset;
  std::uint32_t fileId;
  std::uint8_t length;
};

// The records of the lines in batches of a fixed size, so that growing never copies them and
// each page is touched once.
class OutputLineList::LineRecords {
 public:
  static constexpr std::size_t kBatchLines = 1024;

  std::size_t size() const { return size_; }
  const Line& operator[](std::size_t index) const {
    return batches_[index / kBatchLines][index % kBatchLines];
  }
  /// False when memory ran out; the records are then unchanged.
  bool push(const Line& line, MemoryBudget& budget);
  template <typename Visit>
  void forEach(Visit visit) const {
    for (std::size_t batch = 0; batch < batches_.size(); ++batch) {
      const std::size_t count = std::min(kBatchLines, size_ - batch * kBatchLines);
      for (std::size_t index = 0; index < count; ++index)
        visit(batches_[batch][index]);
    }
  }

 private:
  std::vector<std::unique_ptr<Line[]>> batches_;
  std::size_t size_ = 0;
};

// A block of text; those of the largest size are large blocks.
struct OutputLineList::BlockFree {
  bool large;
  void operator()(char* block) const {
    if (large)
      LargeBlockFree{}(block);
    else
      delete[] block;
  }
};

// Lines added here, or absorbed from another list with the map of their file ids.
struct OutputLineList::Segment {
  using Block = std::unique_ptr<char[], BlockFree>;

  std::vector<Block> blocks;
  LineRecords lines;
  std::vector<std::uint32_t> newIds;  // empty for the ids of this list
  std::size_t lastBlockBytes = 0;
  std::size_t usedInLastBlock = 0;

  std::string_view text(const Line& line) const {
    return std::string_view(blocks[line.block].get() + line.offset, line.length);
  }
  std::uint32_t fileId(const Line& line) const {
    return newIds.empty() ? line.fileId : newIds[line.fileId];
  }
  /// A new block for the next lines, twice the last one up to the largest size; false when
  /// memory ran out.
  bool startBlock(MemoryBudget& budget);
};

template <typename Visit>
void OutputLineList::forEachLine(Visit visit) const {
  for (const Segment& segment : segments_) {
    segment.lines.forEach(
        [&segment, &visit](const Line& line) { visit(segment.text(line), segment.fileId(line)); });
  }
}

}  // namespace ostrel
