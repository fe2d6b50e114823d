#include "output/output_line_list.h"

#include <cstring>
#include <new>

namespace ostrel {

std::string_view OutputLineList::text(std::size_t index) const {
  const Line& line = lines_[index];
  return std::string_view(blocks_[line.block].get() + line.offset, line.length);
}

bool OutputLineList::startBlock(MemoryBudget& budget) {
  if (!makeRoom(blocks_, 1, budget) || !budget.take(kBlockBytes))
    return false;
  std::unique_ptr<char[]> block(new (std::nothrow) char[kBlockBytes]);
  if (!block) {
    budget.give(kBlockBytes);
    return false;
  }
  blocks_.push_back(std::move(block));
  usedInLastBlock_ = 0;
  return true;
}

bool OutputLineList::append(const ShortText& text, std::uint32_t fileId, MemoryBudget& budget) {
  std::size_t length = static_cast<std::size_t>(text.length());
  if (usedInLastBlock_ + length > kBlockBytes && !startBlock(budget))
    return false;
  if (!makeRoom(lines_, 1, budget))
    return false;
  std::memcpy(blocks_.back().get() + usedInLastBlock_, text.bytes(), length);
  lines_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1),
                    static_cast<std::uint32_t>(usedInLastBlock_), fileId,
                    static_cast<std::uint8_t>(length)});
  usedInLastBlock_ += length;
  return true;
}

}  // namespace ostrel
