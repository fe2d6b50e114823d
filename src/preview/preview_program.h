#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/clock_reading.h"
#include "driver/run.h"
#include "files/file_system.h"
#include "preview/preview_output.h"

namespace ostrel {

/// What the preview reaches beyond its arguments; only `main` names the real ones.
struct PreviewWorld {
  std::function<ClockReading()> readClock;
  /// Makes `folder` the current folder; the system's reason when it cannot.
  std::function<std::optional<std::string>(const std::string& folder)> enterFolder;
  FileSystem& files;
  PreviewOutput& output;
  RunOptions runOptions = {};  // what a test may limit
};

/// The whole of ostrel-preview: reads the arguments after the program name, runs each day
/// asked for on files that are only read, prints what the runs would do, and returns the
/// exit status: 1 for wrong usage, else what ostrel would end with.
int runPreview(const std::vector<std::string_view>& arguments, const PreviewWorld& world);

}  // namespace ostrel
