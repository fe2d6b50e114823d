#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "calendar/clock_reading.h"
#include "driver/run.h"
#include "output/console.h"
#include "preview/preview_file_system.h"

namespace ostrel {

/// A note as the run wrote it, kept for printing later.
struct RecordedNote {
  std::string file;
  std::optional<std::uint64_t> line;
  NoteKind kind;
  std::string text;

  Note view() const { return {file, line, kind, text}; }
};

/// What a run would do on one day: the files in the order it would write them, and every line
/// it would print, the banner included, messages and notes in the order they would come.
struct DayPreview {
  ClockReading clock;
  int status = 0;
  std::vector<PreviewFile> files;
  std::vector<std::variant<std::string, RecordedNote>> printed;
};

/// The first lines of every run: the banner and an empty line.
constexpr std::size_t kBannerLines = 2;

/// The date of `clock` as YYYY-MM-DD.
std::string isoDate(const ClockReading& clock);

/// Runs what ostrel would run at `clock`, on the files as `files` holds them, and leaves them
/// there as that run would leave them.
DayPreview previewDay(const ClockReading& clock, PreviewFileSystem& files,
                      const RunOptions& options = {});

}  // namespace ostrel
