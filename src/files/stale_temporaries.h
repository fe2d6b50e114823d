#pragma once

#include <thread>

#include "files/deferred_close.h"

namespace ostrel {

/// Removes the temporary files that runs killed while they wrote left behind: names of the
/// temporary-file pattern, regular files modified more than an hour before a file just written
/// in the folder, whose process no longer runs. That time is the file system's own clock, so
/// that no clock is read. A folder of many files takes
/// milliseconds to read through, so each is swept on a thread of its own, one after the other,
/// while the next files are written; all are done before this goes.
class StaleTemporaries {
 public:
  StaleTemporaries() = default;
  ~StaleTemporaries();
  StaleTemporaries(const StaleTemporaries&) = delete;
  StaleTemporaries& operator=(const StaleTemporaries&) = delete;

  /// Sweeps `folder` (a descriptor, or AT_FDCWD) soon, against the time of the file just
  /// written there, open as `written`.
  void sweep(int folder, int written, DeferredClose& descriptors);

 private:
  std::thread sweeping_;
};

}  // namespace ostrel
