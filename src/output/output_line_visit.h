#pragma once

// The body of OutputLineList::forEachLine, for the code that walks every line.

#include <cstdint>
#include <string_view>

#include "output/output_line_list.h"
#include "output/output_line_storage.h"

namespace ostrel {

template <typename Visit>
void OutputLineList::forEachLine(Visit visit) const {
  for (const Segment& segment : segments_) {
    segment.lines.forEach(
        [&segment, &visit](const Line& line) { visit(segment.text(line), segment.fileId(line)); });
  }
}

}  // namespace ostrel
