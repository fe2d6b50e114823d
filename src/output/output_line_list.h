#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "output/memory_budget.h"

namespace ostrel {

/// The generated lines in the order they were added, each with the id of its file in the
/// OutputFileSet. Texts are packed end to end in blocks rather than one array each; the blocks
/// grow from small to large, so that a list of a few lines stays small.
class OutputLineList {
 public:
  /// Appends a non-empty `text` (at most 255 bytes) for file `fileId`; false when memory ran
  /// out.
  bool append(std::string_view text, std::uint32_t fileId, MemoryBudget& budget);
  /// Moves the lines of `part` after these, their file ids turned into `newIds[id]`.
  bool absorb(OutputLineList&& part, const std::vector<std::uint32_t>& newIds,
              MemoryBudget& budget);
  std::size_t size() const { return lines_.size(); }
  std::string_view text(std::size_t index) const;
  std::uint32_t fileId(std::size_t index) const { return lines_[index].fileId; }

 private:
  static constexpr std::size_t kFirstBlockBytes = std::size_t{16} << 10;
  static constexpr std::size_t kLargestBlockBytes = std::size_t{1} << 20;
  struct Line {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t fileId;
    std::uint8_t length;
  };

  bool startBlock(MemoryBudget& budget);

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t lastBlockBytes_ = 0;
  std::size_t usedInLastBlock_ = 0;
  std::vector<Line> lines_;
};

}  // namespace ostrel
