/*
 * Spreads the chunks of a control file over threads and gives their results back in file order.
 * Under readMutex_ a thread waits for room, reads a chunk and reserves an empty slot in results_;
 * it then handles the chunk with no lock held and fills the slot. next() waits for the front slot
 * to be filled, takes it and so makes room for another read. The end of the file, a shortage of
 * memory and the destructor stop the threads through flags guarded by mutex_.
 */
#include "driver/chunk_workers.h"

#include <exception>
#include <new>

namespace ostrel {

ChunkWorkers::ChunkWorkers(ChunkReader& reader, unsigned threads, std::size_t window,
                           EntryHandler handler, const ClockReading& clock,
                           OutputCollections& callerOutput)
    : reader_(reader),
      window_(window),
      handler_(handler),
      clock_(clock),
      callerOutput_(callerOutput) {
  if (threads > 0)
    shortage_ = std::make_unique<ChunkResult>(callerOutput.budget);
  // Without the threads (or the memory for them) the system cannot give, the calling thread
  // does the work.
  try {
    // Threads started before a failure stay and share the work; the calling thread takes over only
    // when none started.
    for (unsigned thread = 0; thread < threads; ++thread)
      threads_.emplace_back([this] { work(); });
  } catch (const std::exception&) {
  }
}

ChunkWorkers::~ChunkWorkers() {
  {
    // Set under the mutex, so that a thread between its check and its sleep cannot miss the
    // wake-up.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  roomFree_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

std::unique_ptr<ChunkResult> ChunkWorkers::handle(const std::string& chunk,
                                                  OutputCollections* output) {
  auto result = std::make_unique<ChunkResult>(callerOutput_.budget);
  handleChunk(chunk, handler_, clock_, output != nullptr ? *output : result->output, *result);
  return result;
}

std::unique_ptr<ChunkResult> ChunkWorkers::next() {
  if (threads_.empty())
    return reader_.next(buffer_) ? handle(buffer_, &callerOutput_) : nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  // With chunks 4 and 5 read and only 5 handled, the front slot is still null and the wait for 4
  // goes on.
  resultReady_.wait(lock, [this] {
    return (!results_.empty() && results_.front() != nullptr) || (readerDone_ && taken_ == read_) ||
           outOfMemory_;
  });
  if (outOfMemory_) {
    shortage_->outOfMemory = true;
    return std::move(shortage_);
  }
  if (results_.empty() || results_.front() == nullptr)
    return nullptr;
  std::unique_ptr<ChunkResult> result = std::move(results_.front());
  results_.pop_front();
  ++taken_;
  lock.unlock();
  roomFree_.notify_all();
  return result;
}

void ChunkWorkers::work() {
  // The one place a shortage on a thread of its own ends: it stops every thread, and next()
  // hands it back as a result.
  try {
    readAndHandle();
  } catch (const std::bad_alloc&) {
    {
      // Unwinding has released both mutexes by now, even when results_.resize() threw while they
      // were held.
      std::lock_guard<std::mutex> lock(mutex_);
      outOfMemory_ = true;
    }
    resultReady_.notify_all();
    roomFree_.notify_all();
  }
}

void ChunkWorkers::readAndHandle() {
  std::string chunk;
  for (;;) {
    std::uint64_t chunkNumber;
    {
      std::lock_guard<std::mutex> reading(readMutex_);
      {
        std::unique_lock<std::mutex> lock(mutex_);
        roomFree_.wait(lock, [this] {
          // With a window of 4 and 3 results taken, chunks 3 to 6 may be read, and the thread
          // waits before 7.
          return stopping_ || readerDone_ || outOfMemory_ || read_ < taken_ + window_;
        });
        if (stopping_ || readerDone_ || outOfMemory_)
          return;
      }
      bool got = reader_.next(chunk);
      std::lock_guard<std::mutex> lock(mutex_);
      if (!got) {
        readerDone_ = true;
        resultReady_.notify_all();
        roomFree_.notify_all();
        return;
      }
      chunkNumber = read_++;
      results_.resize(read_ - taken_);
    }
    std::unique_ptr<ChunkResult> result = handle(chunk, nullptr);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // taken_ may have grown since the read, so the index is worked out anew; it cannot have
      // passed this chunk, whose slot was null until now.
      results_[chunkNumber - taken_] = std::move(result);
    }
    resultReady_.notify_all();
  }
}

}  // namespace ostrel
