#include "driver/chunk_workers.h"

#include <new>

namespace ostrel {

ChunkWorkers::ChunkWorkers(unsigned threads, EntryHandler handler, const ClockReading& clock,
                           MemoryBudget& budget)
    : handler_(handler), clock_(clock), budget_(budget) {
  for (unsigned thread = 0; thread < threads; ++thread)
    threads_.emplace_back([this] { work(); });
}

ChunkWorkers::~ChunkWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  jobAdded_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void ChunkWorkers::handle(Job& job) {
  // A shortage on a thread of its own cannot unwind into the run; it counts as any other.
  try {
    handleChunk(job.chunk, handler_, clock_, job.result);
  } catch (const std::bad_alloc&) {
    job.result.output.outOfMemory = true;
  }
}

void ChunkWorkers::submit(std::string chunk) {
  jobs_.push_back(std::make_unique<Job>(std::move(chunk), budget_));
  Job& job = *jobs_.back();
  if (threads_.empty()) {
    handle(job);
    job.done = true;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(&job);
  }
  jobAdded_.notify_one();
}

ChunkResult ChunkWorkers::takeOldest(std::string& spare) {
  Job& job = *jobs_.front();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    jobDone_.wait(lock, [&job] { return job.done; });
  }
  spare.swap(job.chunk);
  ChunkResult result = std::move(job.result);
  jobs_.pop_front();
  return result;
}

void ChunkWorkers::work() {
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      jobAdded_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      // Stopping early, when memory ran out, leaves the pieces still waiting alone.
      if (stopping_)
        return;
      job = waiting_.front();
      waiting_.pop_front();
    }
    handle(*job);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->done = true;
    }
    jobDone_.notify_all();
  }
}

}  // namespace ostrel
