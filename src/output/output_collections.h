#pragma once

#include <cstddef>
#include <string_view>

#include "output/memory_budget.h"
#include "output/output_file_set.h"
#include "output/output_line_list.h"
#include "text/short_text.h"

namespace ostrel {

/// What the accepted entries hand on: the lines and the names of the files to rewrite. The
/// driver owns one for the whole run, and one for each chunk of a control file handled on a
/// thread of its own, which it then absorbs in line order.
struct OutputCollections {
  explicit OutputCollections(MemoryBudget& memory) : budget(memory) {}
  OutputCollections(OutputCollections&&) = default;

  /// Appends the lines and names of `part` after this one's, as if they had been added here.
  /// False when memory ran out; the run must then not write a partial result.
  [[nodiscard]] bool absorb(OutputCollections&& part);

  OutputLineList lines;
  OutputFileSet files;
  MemoryBudget& budget;
  /// Some accepted entry gave an empty file name, which no file can have.
  bool emptyNameGiven = false;
};

/// Registers `fileName` for rewriting and, when `text` is not empty, appends the line. An empty
/// name keeps neither and is reported by the writer. False only when memory ran out; the run
/// must then not write a partial result.
[[nodiscard]] bool addOutputLine(std::string_view text, std::string_view fileName,
                                 OutputCollections& output);
[[nodiscard]] inline bool addOutputLine(const ShortText& text, const ShortText& fileName,
                                        OutputCollections& output) {
  return addOutputLine(text.view(), fileName.view(), output);
}

}  // namespace ostrel
