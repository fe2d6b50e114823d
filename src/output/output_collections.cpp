/*
 * Gives one entry's name to the file set first and its text, under the id that comes back, to the
 * line list, and merges whole collections in the same order.
 */
#include "output/output_collections.h"

#include <optional>
#include <vector>

namespace ostrel {

bool addOutputLine(std::string_view text, std::string_view fileName, OutputCollections& output) {
  if (fileName.empty()) {
    output.emptyNameGiven = true;
    return true;
  }
  std::optional<std::uint32_t> fileId = output.files.insert(fileName, output.budget);
  if (!fileId)
    return false;
  return text.empty() || output.lines.append(text, *fileId, output.budget);
}

bool OutputCollections::absorb(OutputCollections&& part) {
  emptyNameGiven = emptyNameGiven || part.emptyNameGiven;
  // The part numbers its files from 0 too; its ids become this one's.
  std::vector<std::uint32_t> ids;
  if (!allocated([&ids, &part] { ids.resize(part.files.size()); }))
    return false;
  // Names are taken in id order, so new ones get the ids that adding them one by one would give;
  // if the part's name 0 is already 5 here, ids[0] becomes 5.
  for (std::uint32_t id = 0; id < ids.size(); ++id) {
    std::optional<std::uint32_t> known = files.insert(part.files.name(id), budget);
    if (!known)
      return false;
    ids[id] = *known;
  }
  return lines.absorb(std::move(part.lines), ids, budget);
}

}  // namespace ostrel
