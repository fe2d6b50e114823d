#include "output/output_collections.h"

#include <optional>

namespace ostrel {

bool addOutputLine(const ShortText& text, const ShortText& fileName, OutputCollections& output) {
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

}  // namespace ostrel
