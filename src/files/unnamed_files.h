#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "files/replace_steps.h"

namespace ostrel {

/// Unnamed files (`O_TMPFILE`), made ahead on a thread of its own in the folder that new files
/// were last asked for in, from the second one asked for there on. Making one is about a third
/// of what a new file costs and touches no name, so it is done while the file before is written
/// and linked: a run that makes 20,000 new files in one folder takes 5 to 8 % less time. Files not
/// taken are closed, and vanish, when this goes. Only where the descriptor limit leaves plenty
/// to spare (1,024 or more), as the files waiting hold descriptors.
class UnnamedFiles {
 public:
  UnnamedFiles() = default;
  ~UnnamedFiles();
  UnnamedFiles(const UnnamedFiles&) = delete;
  UnnamedFiles& operator=(const UnnamedFiles&) = delete;

  /// An unnamed file open for writing, made in the folder open as `folder` (whose identity is
  /// `identity`), or -1 when none is ready there: the caller makes its own then.
  int take(int folder, FileIdentity identity);

 private:
  static constexpr std::size_t kMostReady = 8;

  // Makes files ahead in `folder` from now on; under the mutex.
  void makeAheadIn(int folder);
  // Closes what was made in the folder before, and lets it go; under the mutex.
  void forgetFolder();
  void work();

  std::mutex mutex_;
  std::condition_variable wanted_;
  FileIdentity identity_;         // of the folder asked for last
  bool asked_ = false;            // whether one was asked for in it
  int folder_ = -1;               // a descriptor of its own of the folder files are made in, or -1
  std::uint64_t generation_ = 0;  // counts those folders, so that no file lands in another one
  int inUse_ = -1;                // the folder descriptor the thread makes a file in now
  int retired_ = -1;              // one that the thread closes once it is done with it
  int ready_[kMostReady] = {};
  std::size_t readyCount_ = 0;
  bool failed_ = false;  // in this folder: the caller makes its own
  bool stopping_ = false;
  bool started_ = false;
  std::thread thread_;
};

}  // namespace ostrel
