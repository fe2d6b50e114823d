#pragma once

#include <cstddef>
#include <limits>

#include "output/memory_budget.h"
#include "output/output_file_set.h"
#include "output/output_line_list.h"
#include "text/short_text.h"

namespace ostrel {

/// What the accepted entries of one run hand on. The driver owns it for the whole run.
struct OutputCollections {
  explicit OutputCollections(std::size_t memoryLimit = std::numeric_limits<std::size_t>::max())
      : budget(memoryLimit) {}

  OutputLineList lines;
  OutputFileSet files;
  MemoryBudget budget;
  /// Some accepted entry gave an empty file name, which no file can have.
  bool emptyNameGiven = false;
  /// A line or a name could not be kept; the run must not write a partial result.
  bool outOfMemory = false;
};

/// Registers `fileName` for rewriting and, when `text` is not empty, appends the line. An empty
/// name keeps neither and is reported by the writer. False only when memory ran out.
bool addOutputLine(const ShortText& text, const ShortText& fileName, OutputCollections& output);

}  // namespace ostrel
