#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "output/memory_budget.h"

namespace ostrel {

/// The generated lines in the order they were added, each with the id of its file in the
/// OutputFileSet. Texts are packed end to end in blocks rather than one array each; the blocks
/// grow from small to large, so that a list of a few lines stays small. A list absorbed from
/// another keeps its lines where they are, with the map of its file ids to this list's.
class OutputLineList {
 public:
  OutputLineList();
  ~OutputLineList();
  OutputLineList(OutputLineList&&) noexcept;
  OutputLineList& operator=(OutputLineList&&) noexcept;

  /// Appends a non-empty `text` (at most 255 bytes) for file `fileId`; false when memory ran
  /// out.
  bool append(std::string_view text, std::uint32_t fileId, MemoryBudget& budget);
  /// Takes the lines of `part` after these, their file ids turned into `newIds[id]`.
  bool absorb(OutputLineList&& part, const std::vector<std::uint32_t>& newIds,
              MemoryBudget& budget);
  std::size_t size() const { return size_; }
  /// Calls `visit(text, fileId)` for every line, in order; its body is in
  /// output/output_line_storage.h.
  template <typename Visit>
  void forEachLine(Visit visit) const;
  // By the place of the line in the whole list, for tests and checks: each call looks for the
  // line's part.
  std::string_view text(std::size_t index) const;
  std::uint32_t fileId(std::size_t index) const;

 private:
  // The types of the storage live in output/output_line_storage.h, which only this list's own
  // code includes.
  struct Line;
  class LineRecords;
  struct BlockFree;
  struct Segment;

  const Segment& segmentOf(std::size_t& index) const;

  std::vector<Segment> segments_;
  std::size_t size_ = 0;
};

}  // namespace ostrel
