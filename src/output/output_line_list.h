#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "output/memory_budget.h"
#include "text/short_text.h"

namespace ostrel {

/// The generated lines in the order they were added, each with the id of its file in the
/// OutputFileSet. Texts are packed end to end in large blocks rather than one array each.
class OutputLineList {
 public:
  /// Appends a non-empty `text` for file `fileId`; false when memory ran out.
  bool append(const ShortText& text, std::uint32_t fileId, MemoryBudget& budget);
  std::size_t size() const { return lines_.size(); }
  std::string_view text(std::size_t index) const;
  std::uint32_t fileId(std::size_t index) const { return lines_[index].fileId; }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  struct Line {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t fileId;
    std::uint8_t length;
  };

  bool startBlock(MemoryBudget& budget);

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t usedInLastBlock_ = kBlockBytes;
  std::vector<Line> lines_;
};

}  // namespace ostrel
