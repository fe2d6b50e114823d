#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calendar/clock_reading.h"
#include "driver/chunk_lines.h"
#include "entries/entry_handler.h"
#include "output/memory_budget.h"

namespace ostrel {

/// Handles the pieces of one control file on threads of its own, or on the calling thread when
/// there are none, and hands their results back in the order the pieces were given.
class ChunkWorkers {
 public:
  ChunkWorkers(unsigned threads, EntryHandler handler, const ClockReading& clock,
               MemoryBudget& budget);
  ~ChunkWorkers();
  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;

  /// Hands on a piece; it is handled at once when there are no threads.
  void submit(std::string chunk);
  /// The pieces given and not taken back yet.
  std::size_t pending() const { return jobs_.size(); }
  /// The result of the oldest piece not taken back yet, once it is ready; its bytes' buffer
  /// goes to `spare`, so that the next piece can be read into memory already in use.
  ChunkResult takeOldest(std::string& spare);

 private:
  struct Job {
    explicit Job(std::string bytes, MemoryBudget& budget)
        : chunk(std::move(bytes)), result(budget) {}
    std::string chunk;
    ChunkResult result;
    bool done = false;
  };

  void handle(Job& job);
  void work();

  EntryHandler handler_;
  const ClockReading& clock_;
  MemoryBudget& budget_;
  std::deque<std::unique_ptr<Job>> jobs_;  // in the order given; only this thread changes it
  std::mutex mutex_;
  std::condition_variable jobAdded_;
  std::condition_variable jobDone_;
  std::deque<Job*> waiting_;  // given and not started, under mutex_
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ostrel
