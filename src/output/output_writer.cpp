#include "output/output_writer.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

// Lines grouped by file in one pass, so that writing costs the same however many files there are.
// The plan holds the texts themselves: a file's lines lie all over the blocks of the list, and
// going through the list's records as well would cost a second miss of the cache per line.
// Everything the writing needs is allocated here, so that memory cannot run out once the first
// file has been touched.
struct WritePlan {
  std::vector<std::uint32_t> fileOrder;
  std::vector<std::size_t> firstLineOfFile;  // indexes into lineTexts, one more than files
  std::vector<std::string_view> lineTexts;
  std::string buffer;  // room for kFlushBytes and one more line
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
    plan.buffer.reserve(kFlushBytes + ShortText::kCapacity + 2);
    return plan;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

bool flush(std::FILE* file, std::string& buffer) {
  bool written =
      buffer.empty() || std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
  buffer.clear();
  return written;
}

// Creates or truncates the file and writes its lines; false when any step fails.
bool writeFile(std::string_view name, WritePlan& plan, std::uint32_t fileId) {
  // A C string would end at the zero byte and name another, shorter file.
  if (name.find('\0') != std::string_view::npos)
    return false;
  char path[ShortText::kCapacity + 1];
  name.copy(path, name.size());
  path[name.size()] = '\0';
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr)
    return false;
  // The lines are gathered here in large pieces, so the stream needs no buffer of its own.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::string& buffer = plan.buffer;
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

// Put together in place: nothing may be allocated while the files are written.
void reportWriteFailure(std::string_view name, MessageSink& messages) {
  constexpr std::string_view kStart = "Error: Can't write to ";
  char line[kStart.size() + ShortText::kCapacity + 1];
  std::size_t length = kStart.copy(line, kStart.size());
  length += name.copy(line + length, name.size());
  line[length++] = '.';
  messages.writeLine(std::string_view(line, length));
}

}  // namespace

bool writeOutputFiles(const OutputCollections& output, MessageSink& messages) {
  std::optional<WritePlan> plan = planWrites(output);
  if (!plan)
    return false;
  if (output.emptyNameGiven)
    reportWriteFailure("", messages);
  for (std::uint32_t fileId : plan->fileOrder) {
    std::string_view name = output.files.name(fileId);
    if (!writeFile(name, *plan, fileId))
      reportWriteFailure(name, messages);
  }
  return true;
}

}  // namespace ostrel
