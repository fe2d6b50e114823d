#include "output/output_collections.h"

#include <new>
#include <optional>
#include <vector>

namespace ostrel {

bool addOutputLine(std::string_view text, std::string_view fileName, OutputCollections& output) {
  if (output.outOfMemory)
    return false;
  if (fileName.empty()) {
    output.emptyNameGiven = true;
    return true;
  }
  std::optional<std::uint32_t> fileId = output.files.insert(fileName, output.budget);
  bool kept = fileId.has_value();
  if (kept && !text.empty())
    kept = output.lines.append(text, *fileId, output.budget);
  if (!kept)
    output.outOfMemory = true;
  return kept;
}

bool OutputCollections::absorb(OutputCollections&& part) {
  emptyNameGiven = emptyNameGiven || part.emptyNameGiven;
  if (outOfMemory || part.outOfMemory) {
    outOfMemory = true;
    return false;
  }
  try {
    // The part numbers its files from 0 too; its ids become this one's.
    std::vector<std::uint32_t> ids(part.files.size());
    for (std::uint32_t id = 0; id < ids.size(); ++id) {
      std::optional<std::uint32_t> known = files.insert(part.files.name(id), budget);
      if (!known) {
        outOfMemory = true;
        return false;
      }
      ids[id] = *known;
    }
    if (!lines.absorb(std::move(part.lines), ids, budget))
      outOfMemory = true;
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  return !outOfMemory;
}

}  // namespace ostrel
