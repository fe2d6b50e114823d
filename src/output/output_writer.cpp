#include "output/output_writer.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "output/output_line_storage.h"
#include "text/short_text.h"

namespace ostrel {
namespace {

// The write buffer: the bytes of a file handed to the file system at a time.
constexpr std::size_t kWriteBufferBytes = std::size_t{1} << 20;
constexpr std::size_t kLinesAhead = 16;

// Lines grouped by file in one pass, so that writing costs the same however many files there are.
// The plan holds the texts themselves: a file's lines lie all over the blocks of the list, and
// going through the list's records as well would cost a second miss of the cache per line.
// Everything the writing needs is allocated here, so that memory cannot run out once the first
// file has been touched.
struct WritePlan {
  std::vector<std::uint32_t> fileOrder;
  std::vector<std::size_t> firstLineOfFile;  // indexes into lineTexts, one more than files
  std::vector<std::string_view> lineTexts;
  std::vector<std::uint64_t> bytesOfFile;  // with CR LF after each line
  std::string buffer;                      // room for the write buffer and one more line
};

// False when there is no memory for it.
bool planWrites(const OutputCollections& output, WritePlan& plan) {
  return allocated([&output, &plan] {
    plan.fileOrder = output.files.idsInNameOrder();
    plan.firstLineOfFile.assign(output.files.size() + 1, 0);
    plan.bytesOfFile.assign(output.files.size(), 0);
    output.lines.forEachLine([&plan](std::string_view text, std::uint32_t fileId) {
      ++plan.firstLineOfFile[fileId + 1];
      plan.bytesOfFile[fileId] += text.size() + 2;
    });
    for (std::size_t file = 1; file < plan.firstLineOfFile.size(); ++file)
      plan.firstLineOfFile[file] += plan.firstLineOfFile[file - 1];
    std::vector<std::size_t> nextSlot(plan.firstLineOfFile.begin(), plan.firstLineOfFile.end() - 1);
    plan.lineTexts.resize(output.lines.size());
    output.lines.forEachLine([&plan, &nextSlot](std::string_view text, std::uint32_t fileId) {
      plan.lineTexts[nextSlot[fileId]++] = text;
    });
    // The write buffer, or the largest file where that is less, and one more line.
    std::uint64_t largest = 0;
    for (std::uint64_t bytes : plan.bytesOfFile)
      largest = std::max(largest, bytes);
    plan.buffer.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(largest, kWriteBufferBytes)) +
        ShortText::kCapacity + 2);
  });
}

// The lines of one file, CR LF after each, gathered into a write buffer of about a megabyte
// at a time.
class FileLines final : public ByteSource {
 public:
  FileLines(WritePlan& plan, std::uint32_t fileId)
      : plan_(plan),
        first_(plan.firstLineOfFile[fileId]),
        next_(first_),
        end_(plan.firstLineOfFile[fileId + 1]),
        size_(plan.bytesOfFile[fileId]) {}

  std::uint64_t size() const override { return size_; }
  void rewind() override { next_ = first_; }
  std::string_view next() override {
    std::string& buffer = plan_.buffer;
    buffer.clear();
    for (; next_ < end_ && buffer.size() < kWriteBufferBytes; ++next_) {
      // A file's lines lie far apart in memory: asking for those ahead early overlaps the
      // waits for them.
      if (next_ + kLinesAhead < end_)
        __builtin_prefetch(plan_.lineTexts[next_ + kLinesAhead].data());
      buffer.append(plan_.lineTexts[next_]);
      buffer.append("\r\n");
    }
    return buffer;
  }

 private:
  WritePlan& plan_;
  std::size_t first_;
  std::size_t next_;
  std::size_t end_;
  std::uint64_t size_;
};

const char* stepWording(FileStep step) {
  switch (step) {
    case FileStep::reachFolder:
      return "cannot reach the folder it is in";
    case FileStep::inspect:
      return "cannot look at what the name is now";
    case FileStep::createTemporary:
      return "cannot create a temporary file in its folder";
    case FileStep::openInPlace:
      return "cannot open it for writing";
    case FileStep::write:
      return "writing failed";
    case FileStep::close:
      return "finishing the write failed";
    case FileStep::rename:
      return "cannot put the new text in place of the old";
    case FileStep::truncate:
      return "cannot empty it to rewrite it where it stands";
    default:
      return "cannot write it";
  }
}

// Refusals and waits that say all themselves: the system's reason would add nothing.
const char* wholeReason(FileStep step) {
  switch (step) {
    case FileStep::guarded:
      return "it is one of the control files, which Ostrel only reads; give the entry another "
             "file name";
    case FileStep::linkRefused:
      return "it is a symbolic link that another user made in a folder anyone may write to "
             "(sticky), so Ostrel does not follow it, as the kernel's protected-symlinks rule "
             "would not; only links of your own or of the folder's owner are followed there";
    case FileStep::fileRefused:
      return "it belongs to another user in a folder anyone may write to (sticky), so Ostrel "
             "does not write it, as the kernel's protected-regular and protected-FIFO rules "
             "would not; remove it, or write a file of your own";
    case FileStep::noReader:
      return "no process reads this FIFO, so nothing was written to it";
    case FileStep::lock:
      return "another process held it locked for 2 seconds (another run writing it?); it keeps "
             "its old bytes";
    case FileStep::stalled:
      return "the FIFO or device took no byte for 10 seconds, so the rest of the text was not "
             "written";
    default:
      return nullptr;
  }
}

// Put together in fixed buffers: nothing may be allocated while the files are written.
void reportWriteFailure(std::string_view name, std::initializer_list<std::string_view> why,
                        Console& console) {
  name = name.substr(0, ShortText::kCapacity);  // a name never is longer; the buffers hold no more
  constexpr std::string_view kStart = "Error: Can't write to ";
  char message[kStart.size() + ShortText::kCapacity + 1];
  std::size_t length = kStart.copy(message, kStart.size());
  length += name.copy(message + length, name.size());
  message[length++] = '.';
  char reason[512];
  std::size_t reasonLength = 0;
  for (std::string_view part : why)
    reasonLength += part.copy(reason + reasonLength, sizeof reason - reasonLength);
  console.report(std::string_view(message, length), {name, std::nullopt, NoteKind::cannotWrite,
                                                     std::string_view(reason, reasonLength)});
}

void reportFileError(std::string_view name, const FileError& error, Console& console) {
  if (const char* reason = wholeReason(error.step)) {
    reportWriteFailure(name, {reason}, console);
    return;
  }
  // What a failure left: a rewrite in place may have emptied the file or written part of it;
  // a replacement keeps the old bytes from the moment a temporary file held the new ones.
  const bool afterTemporary = error.step == FileStep::write || error.step == FileStep::close ||
                              error.step == FileStep::rename;
  const char* left = error.inPlace    ? "; it may now be cut short"
                     : afterTemporary ? "; it keeps its old bytes"
                                      : "";
  reportWriteFailure(name, {stepWording(error.step), " (", systemReason(error.code), ")", left},
                     console);
}

}  // namespace

WriteOutcome writeOutputFiles(const OutputCollections& output, FileSystem& files,
                              Console& console) {
  WritePlan plan;
  if (!planWrites(output, plan))
    return WriteOutcome::outOfMemory;
  // A file may be the run's own standard output: what was printed before goes first.
  console.flush();
  bool anyFailed = false;
  if (output.emptyNameGiven) {
    reportWriteFailure(
        "", {"an accepted entry gives no file name; put one after the last comma of its line"},
        console);
    anyFailed = true;
  }
  for (std::uint32_t fileId : plan.fileOrder) {
    std::string_view name = output.files.name(fileId);
    // A C string would end at the zero byte and name another, shorter file.
    if (name.find('\0') != std::string_view::npos) {
      reportWriteFailure(name, {"the name holds a zero byte, which no file name can hold"},
                         console);
      anyFailed = true;
      continue;
    }
    FileLines lines(plan, fileId);
    if (FileResult<> replaced = files.replaceFile(name, lines); !replaced.ok()) {
      reportFileError(name, replaced.error(), console);
      anyFailed = true;
    }
  }
  return anyFailed ? WriteOutcome::someFailed : WriteOutcome::allWritten;
}

}  // namespace ostrel
