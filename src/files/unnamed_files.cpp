#include "files/unnamed_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <exception>

namespace ostrel {
namespace {

#if defined(O_TMPFILE) && defined(O_PATH)
constexpr int kUnnamed = O_TMPFILE;
constexpr int kPlaceOnly = O_PATH;
#else
constexpr int kUnnamed = 0;  // a system without unnamed files: none are made ahead
constexpr int kPlaceOnly = O_RDONLY;
#endif

// The files waiting hold descriptors, which a process with few must keep for the run's files.
bool descriptorsToSpare() {
  struct rlimit limit {};
  return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
         (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 1024);
}

}  // namespace

UnnamedFiles::~UnnamedFiles() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wanted_.notify_all();
  if (thread_.joinable())
    thread_.join();
  forgetFolder();
}

int UnnamedFiles::take(int folder, FileIdentity identity) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!asked_ || identity != identity_) {
    forgetFolder();
    identity_ = identity;
    asked_ = true;
    return -1;  // one new file in a folder makes nothing ahead
  }
  if (folder_ < 0) {
    makeAheadIn(folder);
    return -1;
  }
  if (readyCount_ == 0)
    return -1;
  const int made = ready_[--readyCount_];
  lock.unlock();
  wanted_.notify_one();
  return made;
}

void UnnamedFiles::makeAheadIn(int folder) {
  if (failed_ || kUnnamed == 0)
    return;
  if (!started_) {
    started_ = true;
    // Without a thread, or with few descriptors, the caller makes every file itself.
    try {
      if (descriptorsToSpare())
        thread_ = std::thread([this] { work(); });
    } catch (const std::exception&) {
    }
  }
  if (!thread_.joinable()) {
    failed_ = true;
    return;
  }
  // A descriptor of its own for the thread, also where `folder` is AT_FDCWD (the current
  // folder); as a place only, so that a folder that may be searched but not read will do.
  folder_ = ::openat(folder, ".", kPlaceOnly | O_DIRECTORY | O_CLOEXEC);
  failed_ = folder_ < 0;
  ++generation_;
  wanted_.notify_one();
}

void UnnamedFiles::forgetFolder() {
  for (std::size_t index = 0; index < readyCount_; ++index)
    ::close(ready_[index]);
  readyCount_ = 0;
  if (folder_ >= 0 && folder_ == inUse_)
    retired_ = folder_;
  else if (folder_ >= 0)
    ::close(folder_);
  folder_ = -1;
  failed_ = false;
  ++generation_;
}

void UnnamedFiles::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wanted_.wait(lock, [this] {
      return stopping_ || (folder_ >= 0 && !failed_ && readyCount_ < kMostReady);
    });
    if (stopping_)
      return;
    const std::uint64_t generation = generation_;
    const int folder = inUse_ = folder_;
    lock.unlock();
    int made = ::openat(folder, ".", kUnnamed | O_WRONLY | O_CLOEXEC, 0666);
    lock.lock();
    if (retired_ >= 0) {
      ::close(retired_);
      retired_ = -1;
    }
    inUse_ = -1;
    if (generation != generation_) {
      if (made >= 0)
        ::close(made);
    } else if (made < 0) {
      failed_ = true;  // the caller's own attempt tells why
    } else {
      ready_[readyCount_++] = made;
    }
  }
}

}  // namespace ostrel
