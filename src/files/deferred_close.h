#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrel {

/// Closes file descriptors on threads of its own. When a replaced file's last descriptor is
/// closed, the system frees its blocks, which on a disk that discards freed blocks takes a
/// fraction of a millisecond; closed here, that overlaps the writing of the next files. The
/// threads start with the first descriptor; all are closed before this goes.
class DeferredClose {
 public:
  DeferredClose() = default;
  ~DeferredClose();
  DeferredClose(const DeferredClose&) = delete;
  DeferredClose& operator=(const DeferredClose&) = delete;

  /// Closes `descriptor` soon; at once when the threads are busy enough or cannot be had.
  void close(int descriptor);

  /// Opens as openat does, again when a signal interrupts it, and once more after closing every
  /// descriptor waiting here when the process has no descriptor left (EMFILE, ENFILE).
  int open(int folder, const char* name, int flags, mode_t mode = 0);

 private:
  // Closes every descriptor waiting, and waits for those being closed.
  void closeAllNow();
  void work();
  bool startThreads();

  std::mutex mutex_;
  std::condition_variable added_;
  std::deque<int> waiting_;
  std::atomic<int> closing_{0};  // taken off `waiting_` and not closed yet
  bool stopping_ = false;
  bool started_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ostrel
