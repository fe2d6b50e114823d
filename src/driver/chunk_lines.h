#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/clock_reading.h"
#include "entries/entry_handler.h"
#include "output/memory_budget.h"
#include "output/output_collections.h"

namespace ostrel {

/// Something to tell about one line: why it was refused, or a warning about an accepted one.
struct LineEvent {
  std::uint64_t line;  // counted from 1 at the start of the chunk
  bool refusal;
  std::string text;
};

/// What the lines of one chunk of a control file gave, kept apart until it is merged in line
/// order with the chunks before it.
struct ChunkResult {
  explicit ChunkResult(MemoryBudget& budget) : output(budget) {}

  OutputCollections output;  // of a chunk handled on a thread of its own; else left empty
  std::vector<LineEvent> events;
  std::uint64_t lineCount = 0;  // every line, comments and empty ones included
  /// Memory ran out keeping what a line gave: the lines after it were not handled, and the run
  /// must not write a partial result.
  bool outOfMemory = false;
};

/// Cuts `chunk` into lines (ended by CR, LF or CR LF) and hands each one that is neither empty
/// nor a comment to `handler`, its first 255 bytes, with `output` to add its line to; what to
/// tell and the number of lines go to `result`. A line whose bytes past the 255th hold anything
/// but spaces would lose part of its file name, and is refused without a call. Stops at a line
/// whose verdict tells that memory ran out.
void handleChunk(std::string_view chunk, EntryHandler handler, const ClockReading& clock,
                 OutputCollections& output, ChunkResult& result);

}  // namespace ostrel
