#include "output/output_line_list.h"

#include <cstring>
#include <new>

namespace ostrel {

std::string_view OutputLineList::text(std::size_t index) const {
  const Line& line = lines_[index];
  return std::string_view(blocks_[line.block].get() + line.offset, line.length);
}

bool OutputLineList::startBlock(MemoryBudget& budget) {
  std::size_t bytes = lastBlockBytes_ == 0 ? kFirstBlockBytes : lastBlockBytes_ * 2;
  if (bytes > kLargestBlockBytes)
    bytes = kLargestBlockBytes;
  if (!makeRoom(blocks_, 1, budget) || !budget.take(bytes))
    return false;
  std::unique_ptr<char[]> block(new (std::nothrow) char[bytes]);
  if (!block) {
    budget.give(bytes);
    return false;
  }
  blocks_.push_back(std::move(block));
  lastBlockBytes_ = bytes;
  usedInLastBlock_ = 0;
  return true;
}

bool OutputLineList::append(std::string_view text, std::uint32_t fileId, MemoryBudget& budget) {
  if (usedInLastBlock_ + text.size() > lastBlockBytes_ && !startBlock(budget))
    return false;
  if (!makeRoom(lines_, 1, budget))
    return false;
  std::memcpy(blocks_.back().get() + usedInLastBlock_, text.data(), text.size());
  lines_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1),
                    static_cast<std::uint32_t>(usedInLastBlock_), fileId,
                    static_cast<std::uint8_t>(text.size())});
  usedInLastBlock_ += text.size();
  return true;
}

bool OutputLineList::absorb(OutputLineList&& part, const std::vector<std::uint32_t>& newIds,
                            MemoryBudget& budget) {
  if (!makeRoom(blocks_, part.blocks_.size(), budget) ||
      !makeRoom(lines_, part.lines_.size(), budget))
    return false;
  const auto firstBlock = static_cast<std::uint32_t>(blocks_.size());
  for (std::unique_ptr<char[]>& block : part.blocks_)
    blocks_.push_back(std::move(block));
  for (const Line& line : part.lines_)
    lines_.push_back({firstBlock + line.block, line.offset, newIds[line.fileId], line.length});
  // Lines added later go into the part's last block, which is this list's last one now.
  if (!part.blocks_.empty()) {
    lastBlockBytes_ = part.lastBlockBytes_;
    usedInLastBlock_ = part.usedInLastBlock_;
  }
  part.blocks_.clear();
  part.lines_.clear();
  return true;
}

}  // namespace ostrel
