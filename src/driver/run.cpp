#include "driver/run.h"

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <string>

#include "driver/chunk_lines.h"
#include "driver/chunk_reader.h"
#include "driver/chunk_workers.h"
#include "driver/processors.h"
#include "driver/version.h"
#include "output/output_writer.h"
#include "text/escaped_text.h"

namespace ostrel {
namespace {

// How one control file is read and how its troubles are reported.
struct ControlFile {
  const char* fileName;
  EntryHandler handler;
  const char* refusalText;
  std::uint8_t refusalFlag;
  std::uint8_t openFailureValue;
};

// What a run shares with the reading of each control file.
struct RunContext {
  const ClockReading& clock;
  FileSystem& files;
  Console& console;
  OutputCollections& output;
  const RunOptions& options;
};

std::string openFailureMessage(const ControlFile& control) {
  return std::string("Can't open ") + control.fileName + ".";
}

std::string openFailureReason(int error, const FileSystem& files) {
  std::string reason = systemReason(error);
  if (error == ENOENT) {
    std::string folder = files.currentFolder();
    reason += folder.empty() ? " (Ostrel reads it from the folder it runs in)"
                             : " (Ostrel looked for it in " + escapeText(folder) + ")";
  }
  return reason;
}

constexpr const char* kArgumentReason =
    "takes no arguments; it reads dates.ctl and periods.ctl in the current folder, as man "
    "ostrel (README.txt on Windows) tells, and ostrel-preview shows what they give on any day";

constexpr const char* kByteOrderMarkWarning =
    "the file starts with a UTF-8 byte-order mark, which is skipped; Ostrel reads control files "
    "as bytes and writes its words in code page 866, so save the file in code page 866 (see the "
    "README on UTF-8 editors)";

// No thread for a small file; otherwise one a chunk, up to the processors the process may use
// and as many as the address space leaves room for beside what one thread needs for the
// `remainingBytes` of this file and the files after it, so that many threads never run out of
// memory where one would not.
unsigned threadsFor(std::uint64_t fileBytes, std::uint64_t remainingBytes,
                    const RunOptions& options) {
  unsigned wanted = options.threads != 0 ? options.threads : usableProcessors();
  const std::uint64_t chunks = fileBytes / std::max<std::size_t>(options.chunkBytes, 1);
  if (wanted < 2 || chunks < 2 || fileBytes < options.threadedFromBytes)
    return 0;
  wanted = threadsWithinAddressSpace(chunks < wanted ? static_cast<unsigned>(chunks) : wanted,
                                     remainingBytes);
  return wanted < 2 ? 0 : wanted;
}

// Prints what the lines of one chunk gave, with their line numbers in the whole file, and
// returns the ErrorLevel bits they add.
std::uint8_t reportEvents(const ControlFile& control, std::uint64_t firstLine,
                          const ChunkResult& chunk, Console& console) {
  std::uint8_t bits = 0;
  for (const LineEvent& event : chunk.events) {
    const std::uint64_t line = firstLine + event.line;
    if (!event.refusal) {
      console.warn({control.fileName, line, NoteKind::warning, event.text});
      continue;
    }
    console.report(control.refusalText + std::to_string(line) + " in " + control.fileName + ".",
                   {control.fileName, line, NoteKind::refused, event.text});
    bits |= control.refusalFlag;
  }
  return bits;
}

// A file that opened but cannot be read through (a folder, a read error) counts as one that
// cannot be opened; what was handled before stays. Returns the ErrorLevel bits it adds.
std::uint8_t reportReadFailure(const ControlFile& control, std::uint64_t linesBefore, int error,
                               Console& console) {
  console.report(openFailureMessage(control),
                 {control.fileName, std::nullopt, NoteKind::cannotOpen,
                  "reading failed after line " + std::to_string(linesBefore) + " (" +
                      systemReason(error) + "); the lines before it were used"});
  return control.openFailureValue;
}

// Hands every line that is neither empty nor a comment to the handler; returns the ErrorLevel
// bits this file adds. Stops early, with kOutOfMemoryStatus among them, when memory ran out.
// `remainingBytes` are its own and those of the control files read after it.
std::uint8_t readControlFile(const ControlFile& control,
                             FileResult<std::unique_ptr<ReadableFile>>& opened,
                             std::uint64_t remainingBytes, RunContext& run) {
  if (!opened.ok()) {
    run.console.report(openFailureMessage(control),
                       {control.fileName, std::nullopt, NoteKind::cannotOpen,
                        openFailureReason(opened.error().code, run.files)});
    return control.openFailureValue;
  }
  std::unique_ptr<ReadableFile>& file = opened.value();
  ChunkReader reader(*file, run.options.chunkBytes);
  const unsigned threads = threadsFor(file->size(), remainingBytes, run.options);
  // A thread's worth of chunks and two more may be read ahead, so that no thread waits for
  // room, and no more, so that the bytes held stay bounded however large the file.
  ChunkWorkers workers(reader, threads, std::size_t{threads} + 2, control.handler, run.clock,
                       run.output);
  std::uint8_t bits = 0;
  std::uint64_t linesBefore = 0;
  bool first = true;
  for (;;) {
    std::unique_ptr<ChunkResult> result = workers.next();
    // The first chunk has been read once its result is there, or the file found empty.
    if (first && reader.byteOrderMarkSkipped())
      run.console.warn({control.fileName, 1, NoteKind::warning, kByteOrderMarkWarning});
    first = false;
    if (!result)
      break;
    bits |= reportEvents(control, linesBefore, *result, run.console);
    linesBefore += result->lineCount;
    if (result->outOfMemory || !run.output.absorb(std::move(result->output)))
      return bits | kOutOfMemoryStatus;
  }
  if (reader.error() != 0)
    bits |= reportReadFailure(control, linesBefore, reader.error(), run.console);
  return bits;
}

}  // namespace

int runOstrel(int argumentCount, const std::function<ClockReading()>& readClock, FileSystem& files,
              Console& console, const EntryHandlers& handlers, const RunOptions& options) {
  console.message(std::string("Ostrel v") + kVersion);
  console.message("");
  if (argumentCount > 0) {
    console.report("No command line parameters needed. See configuration.",
                   {"ostrel", std::nullopt, NoteKind::refused, kArgumentReason});
    return kArgumentsStatus;
  }
  const ClockReading clock = readClock();
  const ControlFile controlFiles[] = {
      {"dates.ctl", handlers.countdown, "Wrong format or date at line ", kRefusedDateLineStatus,
       kDatesNotOpenedStatus},
      {"periods.ctl", handlers.period, "Wrong format or period at line ", kRefusedPeriodLineStatus,
       kPeriodsNotOpenedStatus},
  };
  for (const ControlFile& control : controlFiles)
    files.guard(control.fileName);
  MemoryBudget budget(options.memoryLimit);
  OutputCollections output(budget);
  RunContext run{clock, files, console, output, options};
  // Both are opened first, so that the threads of the first leave room for the second.
  FileResult<std::unique_ptr<ReadableFile>> opened[] = {
      files.openForReading(controlFiles[0].fileName),
      files.openForReading(controlFiles[1].fileName)};
  std::uint64_t remainingBytes = 0;
  for (const FileResult<std::unique_ptr<ReadableFile>>& file : opened)
    remainingBytes += file.ok() ? file.value()->size() : 0;
  int errorLevel = 0;
  for (std::size_t index = 0; index < std::size(controlFiles); ++index) {
    errorLevel |= readControlFile(controlFiles[index], opened[index], remainingBytes, run);
    if (opened[index].ok()) {
      remainingBytes -= opened[index].value()->size();
      opened[index].value().reset();  // closed once read
    }
    if ((errorLevel & kOutOfMemoryStatus) != 0)
      break;
  }
  WriteOutcome outcome = (errorLevel & kOutOfMemoryStatus) != 0
                             ? WriteOutcome::outOfMemory
                             : writeOutputFiles(output, files, console);
  if (outcome == WriteOutcome::outOfMemory) {
    console.message(kOutOfMemoryMessage);
    return kOutOfMemoryStatus;
  }
  return outcome == WriteOutcome::someFailed ? errorLevel | kWriteFailureStatus : errorLevel;
}

}  // namespace ostrel
