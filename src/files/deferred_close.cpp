#include "files/deferred_close.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace ostrel {
namespace {

constexpr unsigned kThreads = 4;
// Descriptors waiting at most, well inside any limit on open files.
constexpr std::size_t kMostWaiting = 64;
// A thread is woken for every this many descriptors, not for each: on few processors each
// wake-up would cost a switch between threads.
constexpr std::size_t kWakeEvery = 8;

}  // namespace

DeferredClose::~DeferredClose() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  added_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
  for (int descriptor : waiting_)
    ::close(descriptor);
}

bool DeferredClose::startThreads() {
  started_ = true;
  // Without memory or threads to spare, descriptors are simply closed at once.
  try {
    for (unsigned thread = 0; thread < kThreads; ++thread)
      threads_.emplace_back([this] { work(); });
  } catch (const std::exception&) {
  }
  return !threads_.empty();
}

void DeferredClose::close(int descriptor) {
  if ((started_ || startThreads()) && !threads_.empty()) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (waiting_.size() < kMostWaiting) {
      try {
        waiting_.push_back(descriptor);
        const bool wake = waiting_.size() % kWakeEvery == 0;
        lock.unlock();
        if (wake)
          added_.notify_one();
        return;
      } catch (const std::exception&) {
      }
    }
  }
  ::close(descriptor);
}

void DeferredClose::work() {
  for (;;) {
    int descriptor;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      added_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty())
        return;
      descriptor = waiting_.front();
      waiting_.pop_front();
      closing_.fetch_add(1, std::memory_order_relaxed);
    }
    ::close(descriptor);
    closing_.fetch_sub(1, std::memory_order_release);
  }
}

void DeferredClose::closeAllNow() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int descriptor : waiting_)
      ::close(descriptor);
    waiting_.clear();
  }
  while (closing_.load(std::memory_order_acquire) > 0)
    std::this_thread::yield();
}

int DeferredClose::open(int folder, const char* name, int flags, mode_t mode) {
  bool closedAll = false;
  for (;;) {
    int descriptor = ::openat(folder, name, flags | O_CLOEXEC, mode);
    if (descriptor >= 0)
      return descriptor;
    if (errno == EINTR)
      continue;
    if ((errno != EMFILE && errno != ENFILE) || closedAll)
      return -1;
    closeAllNow();
    closedAll = true;
  }
}

}  // namespace ostrel
