/*
 * Stores texts back to back in blocks of growing size, with a record for each line that gives its
 * block, offset, length and file id. Blocks and records belong to segments: append fills the last
 * one, while absorb moves another list's segments over without copying their texts and attaches a
 * map from their file ids to this list's. Blocks and record batches are booked in the budget
 * before they are allocated, and given back if that fails.
 */
#include "output/output_line_list.h"

#include <cstring>
#include <new>

#include "output/output_line_storage.h"

namespace ostrel {
namespace {

constexpr std::size_t kFirstBlockBytes = std::size_t{16} << 10;

}  // namespace

OutputLineList::OutputLineList() = default;
OutputLineList::~OutputLineList() = default;
OutputLineList::OutputLineList(OutputLineList&&) noexcept = default;
OutputLineList& OutputLineList::operator=(OutputLineList&&) noexcept = default;

// Lowers `index` to the position inside the returned segment: with segments of 3000 lines, 3005
// becomes 5 in the second. The index must be below the list's size.
const OutputLineList::Segment& OutputLineList::segmentOf(std::size_t& index) const {
  for (const Segment& segment : segments_) {
    if (index < segment.lines.size())
      return segment;
    index -= segment.lines.size();
  }
  return segments_.back();
}

std::string_view OutputLineList::text(std::size_t index) const {
  const Segment& segment = segmentOf(index);
  return segment.text(segment.lines[index]);
}

std::uint32_t OutputLineList::fileId(std::size_t index) const {
  const Segment& segment = segmentOf(index);
  return segment.fileId(segment.lines[index]);
}

bool OutputLineList::LineRecords::push(const Line& line, MemoryBudget& budget) {
  // True when there is no batch yet or the last one is full. Records already written stay where
  // they are, as only the batch pointers can move.
  if (size_ == batches_.size() * kBatchLines) {
    constexpr std::size_t kBatchBytes = kBatchLines * sizeof(Line);
    if (!makeRoom(batches_, 1, budget) || !budget.take(kBatchBytes))
      return false;
    std::unique_ptr<Line[]> batch(new (std::nothrow) Line[kBatchLines]);
    if (!batch) {
      budget.give(kBatchBytes);
      return false;
    }
    batches_.push_back(std::move(batch));
  }
  batches_.back()[size_ % kBatchLines] = line;
  ++size_;
  return true;
}

bool OutputLineList::Segment::startBlock(MemoryBudget& budget) {
  std::size_t bytes = lastBlockBytes == 0 ? kFirstBlockBytes : lastBlockBytes * 2;
  if (bytes > kLargeBlockBytes)
    bytes = kLargeBlockBytes;
  if (!makeRoom(blocks, 1, budget) || !budget.take(bytes))
    return false;
  const bool large = bytes == kLargeBlockBytes;
  Block block(large ? allocateLargeBlock().release() : new (std::nothrow) char[bytes],
              BlockFree{large});
  if (!block) {
    budget.give(bytes);
    return false;
  }
  blocks.push_back(std::move(block));
  lastBlockBytes = bytes;
  usedInLastBlock = 0;
  return true;
}

bool OutputLineList::append(std::string_view text, std::uint32_t fileId, MemoryBudget& budget) {
  // A segment with newIds holds ids of another list. A line added there under one of this list's
  // own ids would be mapped to a wrong file.
  if (segments_.empty() || !segments_.back().newIds.empty()) {
    if (!makeRoom(segments_, 1, budget))
      return false;
    segments_.emplace_back();
  }
  Segment& segment = segments_.back();
  // A text is never split: with 16300 of 16384 bytes used, one of 100 bytes goes to a new block
  // and 84 bytes stay unused. A new segment has no block, so its first text starts one.
  if (segment.usedInLastBlock + text.size() > segment.lastBlockBytes && !segment.startBlock(budget))
    return false;
  const Line line = {static_cast<std::uint32_t>(segment.blocks.size() - 1),
                     static_cast<std::uint32_t>(segment.usedInLastBlock), fileId,
                     static_cast<std::uint8_t>(text.size())};
  // The used bytes are counted only once the record is in, so after a failed push the next line
  // can take the same place.
  if (!segment.lines.push(line, budget))
    return false;
  std::memcpy(segment.blocks.back().get() + segment.usedInLastBlock, text.data(), text.size());
  segment.usedInLastBlock += text.size();
  ++size_;
  return true;
}

bool OutputLineList::absorb(OutputLineList&& part, const std::vector<std::uint32_t>& newIds,
                            MemoryBudget& budget) {
  if (!makeRoom(segments_, part.segments_.size(), budget))
    return false;
  for (Segment& segment : part.segments_) {
    // The part's own ids map straight to these; ids it had mapped already map once more.
    std::vector<std::uint32_t> mapped;
    if (!allocated([&mapped, &newIds] { mapped = newIds; }))
      return false;
    if (!segment.newIds.empty()) {
      mapped.resize(segment.newIds.size());  // the part had no more names then: it shrinks
      // If the segment maps 0 to 3 and newIds maps 3 to 8, its lines with id 0 now belong to file
      // 8.
      for (std::size_t id = 0; id < segment.newIds.size(); ++id)
        mapped[id] = newIds[segment.newIds[id]];
    }
    segment.newIds = std::move(mapped);
    size_ += segment.lines.size();
    segments_.push_back(std::move(segment));  // room was made
  }
  part.segments_.clear();
  part.size_ = 0;
  return true;
}

}  // namespace ostrel
