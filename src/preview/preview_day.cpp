#include "preview/preview_day.h"

#include <cstdio>
#include <new>

namespace ostrel {
namespace {

// Keeps what the run prints, and tells the file system of the files the run reports it
// cannot write without ever handing them on.
class DayRecorder final : public LineSink, public NoteSink {
 public:
  DayRecorder(DayPreview& day, PreviewFileSystem& files) : day_(day), files_(files) {}

  void writeLine(std::string_view text) override { day_.printed.emplace_back(std::string(text)); }
  void writeNote(const Note& note) override {
    day_.printed.emplace_back(
        RecordedNote{std::string(note.file), note.line, note.kind, std::string(note.text)});
    if (note.kind == NoteKind::cannotWrite)
      files_.addUnwritable(note.file);
  }

 private:
  DayPreview& day_;
  PreviewFileSystem& files_;
};

}  // namespace

std::string isoDate(const ClockReading& clock) {
  char date[32];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", unsigned{clock.year}, unsigned{clock.month},
                unsigned{clock.day});
  return date;
}

DayPreview previewDay(const ClockReading& clock, PreviewFileSystem& files,
                      const RunOptions& options) {
  DayPreview day;
  day.clock = clock;
  DayRecorder recorder(day, files);
  Console console(static_cast<LineSink&>(recorder), static_cast<NoteSink&>(recorder));
  try {
    day.status = runOstrel(
        0, [&clock] { return clock; }, files, console, {}, options);
  } catch (const std::bad_alloc&) {
    // As the program itself reports what the collections do not.
    day.printed.emplace_back(std::string(kOutOfMemoryMessage));
    day.status = kOutOfMemoryStatus;
  }
  day.files = files.takeFiles();
  if (day.status == kOutOfMemoryStatus)
    day.files.clear();  // no file is written then
  return day;
}

}  // namespace ostrel
