#include "driver/chunk_lines.h"

#include <algorithm>
#include <cstring>

namespace ostrel {
namespace {

// Lowers `limit` to the index of the first `byte` in front of it, if there is one.
void stopAtFirst(const char* bytes, char byte, std::size_t from, std::size_t& limit) {
  if (const void* found = std::memchr(bytes + from, byte, limit - from))
    limit = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
}

// The number of bytes in front of the first CR or LF, or `size` when there is none. It looks
// a window at a time, so that a file whose lines end with CR alone is not searched for LF to
// the end of the chunk for every one of its lines.
std::size_t lengthToLineEnd(const char* bytes, std::size_t size) {
  constexpr std::size_t kWindow = 512;
  for (std::size_t from = 0; from < size; from += kWindow) {
    const std::size_t windowEnd = std::min(size, from + kWindow);
    std::size_t limit = windowEnd;
    stopAtFirst(bytes, '\n', from, limit);
    stopAtFirst(bytes, '\r', from, limit);
    if (limit < windowEnd)
      return limit;
  }
  return size;
}

constexpr const char* kCutNameReason =
    "the line runs on past byte 255, where every line is cut, so its file name would be cut "
    "short; shorten the template or the file name";

void handleLine(std::string_view whole, EntryHandler handler, const ClockReading& clock,
                ShortText& line, OutputCollections& output, ChunkResult& result) {
  if (whole.empty() || whole.front() == ';')
    return;
  const std::size_t capacity = ShortText::kCapacity;
  if (whole.size() > capacity && whole.find_first_not_of(' ', capacity) != whole.npos) {
    result.events.push_back({result.lineCount, true, kCutNameReason});
    return;
  }
  line.truncate(0);
  line.append(whole);
  LineVerdict verdict = handler(line, clock, output);
  if (!verdict.accepted) {
    result.events.push_back({result.lineCount, true, std::move(verdict.reason)});
    return;
  }
  for (std::string& warning : verdict.warnings)
    result.events.push_back({result.lineCount, false, std::move(warning)});
  result.outOfMemory = verdict.outOfMemory;
}

}  // namespace

void handleChunk(std::string_view chunk, EntryHandler handler, const ClockReading& clock,
                 OutputCollections& output, ChunkResult& result) {
  ShortText line;
  std::size_t position = 0;
  while (position < chunk.size() && !result.outOfMemory) {
    std::size_t length = lengthToLineEnd(chunk.data() + position, chunk.size() - position);
    std::string_view whole = chunk.substr(position, length);
    position += length;
    if (position < chunk.size() && chunk[position++] == '\r' && position < chunk.size() &&
        chunk[position] == '\n')
      ++position;
    ++result.lineCount;
    handleLine(whole, handler, clock, line, output, result);
  }
}

}  // namespace ostrel
