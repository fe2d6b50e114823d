#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "files/large_block.h"
#include "output/memory_budget.h"

namespace ostrel {

/// The generated lines in the order they were added, each with the id of its file in the
/// OutputFileSet. Texts are packed end to end in blocks rather than one array each; the blocks
/// grow from small to large, so that a list of a few lines stays small. A list absorbed from
/// another keeps its lines where they are, with the map of its file ids to this list's.
class OutputLineList {
 public:
  /// Appends a non-empty `text` (at most 255 bytes) for file `fileId`; false when memory ran
  /// out.
  bool append(std::string_view text, std::uint32_t fileId, MemoryBudget& budget);
  /// Takes the lines of `part` after these, their file ids turned into `newIds[id]`.
  bool absorb(OutputLineList&& part, const std::vector<std::uint32_t>& newIds,
              MemoryBudget& budget);
  std::size_t size() const { return size_; }
  /// Calls `visit(text, fileId)` for every line, in order.
  template <typename Visit>
  void forEachLine(Visit visit) const;
  // By the place of the line in the whole list, for tests and checks: each call looks for the
  // line's part.
  std::string_view text(std::size_t index) const;
  std::uint32_t fileId(std::size_t index) const;

 private:
  static constexpr std::size_t kFirstBlockBytes = std::size_t{16} << 10;
  static constexpr std::size_t kLargestBlockBytes = kLargeBlockBytes;
  // A block of text; those of the largest size are large blocks.
  struct BlockFree {
    bool large;
    void operator()(char* block) const {
      if (large)
        LargeBlockFree{}(block);
      else
        delete[] block;
    }
  };
  using Block = std::unique_ptr<char[], BlockFree>;
  struct Line {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t fileId;
    std::uint8_t length;
  };
  // The records of the lines in pieces of a fixed size, so that growing never copies them and
  // each page is touched once.
  class LineRecords {
   public:
    static constexpr std::size_t kPieceLines = 1024;

    std::size_t size() const { return size_; }
    const Line& operator[](std::size_t index) const {
      return pieces_[index / kPieceLines][index % kPieceLines];
    }
    /// False when memory ran out; the records are then unchanged.
    bool push(const Line& line, MemoryBudget& budget);
    template <typename Visit>
    void forEach(Visit visit) const;

   private:
    std::vector<std::unique_ptr<Line[]>> pieces_;
    std::size_t size_ = 0;
  };
  // Lines added here, or absorbed from another list with the map of their file ids.
  struct Segment {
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
  };

  bool startBlock(Segment& segment, MemoryBudget& budget);
  const Segment& segmentOf(std::size_t& index) const;

  std::vector<Segment> segments_;
  std::size_t size_ = 0;
};

template <typename Visit>
void OutputLineList::LineRecords::forEach(Visit visit) const {
  for (std::size_t piece = 0; piece < pieces_.size(); ++piece) {
    const std::size_t count = std::min(kPieceLines, size_ - piece * kPieceLines);
    for (std::size_t index = 0; index < count; ++index)
      visit(pieces_[piece][index]);
  }
}

template <typename Visit>
void OutputLineList::forEachLine(Visit visit) const {
  for (const Segment& segment : segments_) {
    segment.lines.forEach(
        [&segment, &visit](const Line& line) { visit(segment.text(line), segment.fileId(line)); });
  }
}

}  // namespace ostrel
