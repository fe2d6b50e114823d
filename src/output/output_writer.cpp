#include "output/output_writer.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// Lines grouped by file in one pass, so that writing costs the same however many files there are.
// The plan holds the texts themselves: a file's lines lie all over the blocks of the list, and
// going through the list's records as well would cost a second miss of the cache per line.
struct WritePlan {
  std::vector<std::uint32_t> fileOrder;
  std::vector<std::size_t> firstLineOfFile;  // indexes into lineTexts, one more than files
  std::vector<std::string_view> lineTexts;
};

std::optional<WritePlan> planWrites(const OutputCollections& output) {
  try {
    WritePlan plan;
    plan.fileOrder = output.files.idsInNameOrder();
    plan.firstLineOfFile.assign(output.files.size() + 1, 0);
    for (std::size_t line = 0; line < output.lines.size(); ++line) {
      ++plan.firstLineOfFile[output.lines.fileId(line) + 1];
    }
    for (std::size_t file = 1; file < plan.firstLineOfFile.size(); ++file) {
      plan.firstLineOfFile[file] += plan.firstLineOfFile[file - 1];
    }
    std::vector<std::size_t> nextSlot(plan.firstLineOfFile.begin(), plan.firstLineOfFile.end() - 1);
    plan.lineTexts.resize(output.lines.size());
    for (std::size_t line = 0; line < output.lines.size(); ++line) {
      plan.lineTexts[nextSlot[output.lines.fileId(line)]++] = output.lines.text(line);
    }
    return plan;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

bool flush(std::FILE* file, std::string& buffer) {
  bool written =
      buffer.empty() || std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
  buffer.clear();
  return written;
}

// Creates or truncates the file and writes its lines; false when any step fails.
bool writeFile(std::string_view name, const WritePlan& plan, std::uint32_t fileId,
               std::string& buffer) {
  // A C string would end at the zero byte and name another, shorter file.
  if (name.find('\0') != std::string_view::npos)
    return false;
  std::FILE* file = std::fopen(std::string(name).c_str(), "wb");
  if (file == nullptr)
    return false;
  // The lines are gathered here in large pieces, so the stream needs no buffer of its own.
  std::setvbuf(file, nullptr, _IONBF, 0);
  bool written = true;
  for (std::size_t slot = plan.firstLineOfFile[fileId]; slot < plan.firstLineOfFile[fileId + 1];
       ++slot) {
    buffer.append(plan.lineTexts[slot]);
    buffer.append("\r\n");
    if (buffer.size() >= kFlushBytes)
      written = flush(file, buffer) && written;
  }
  written = flush(file, buffer) && written;
  return std::fclose(file) == 0 && written;
}

void reportWriteFailure(std::string_view name, MessageSink& messages) {
  std::string line = "Error: Can't write to ";
  line.append(name);
  line.push_back('.');
  messages.writeLine(line);
}

}  // namespace

bool writeOutputFiles(const OutputCollections& output, MessageSink& messages) {
  std::optional<WritePlan> plan = planWrites(output);
  if (!plan)
    return false;
  if (output.emptyNameGiven)
    reportWriteFailure("", messages);
  std::string buffer;
  buffer.reserve(kFlushBytes + 2 * ShortText::kCapacity);
  for (std::uint32_t fileId : plan->fileOrder) {
    std::string_view name = output.files.name(fileId);
    if (!writeFile(name, *plan, fileId, buffer))
      reportWriteFailure(name, messages);
  }
  return true;
}

}  // namespace ostrel
