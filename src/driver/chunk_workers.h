#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calendar/clock_reading.h"
#include "driver/chunk_lines.h"
#include "driver/chunk_reader.h"
#include "entries/entry_handler.h"
#include "output/output_collections.h"

namespace ostrel {

/// Reads the chunks of one control file and handles them, on threads of its own or on the
/// calling thread when there are none, and hands their results back in the order of the file.
/// On the calling thread the lines go straight to `callerOutput`, the collections of the run,
/// which spares each chunk its own set of file names and the merge.
/// Each thread reads its next chunk itself, one thread at a time, into a buffer of its own, so
/// that reading is spread over the threads and memory once in use is used again; threads read
/// at most `window` chunks ahead of the results taken back.
class ChunkWorkers {
 public:
  ChunkWorkers(ChunkReader& reader, unsigned threads, std::size_t window, EntryHandler handler,
               const ClockReading& clock, OutputCollections& callerOutput);
  ~ChunkWorkers();
  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;

  /// The result of the next chunk of the file, once it is handled; null when the file is done.
  /// One whose `outOfMemory` is set ends the file, which may be that of no chunk when memory
  /// ran out on a thread of its own; next() is not called after it.
  std::unique_ptr<ChunkResult> next();

 private:
  // The lines go to `output`, or to the result's own collections when it is null.
  std::unique_ptr<ChunkResult> handle(const std::string& chunk, OutputCollections* output);
  void work();
  void readAndHandle();

  ChunkReader& reader_;
  const std::size_t window_;
  const EntryHandler handler_;
  const ClockReading& clock_;
  OutputCollections& callerOutput_;
  std::string buffer_;  // of the calling thread, when there are no threads

  std::mutex readMutex_;  // one thread reads at a time, so that chunks are read in order
  std::mutex mutex_;      // guards what follows
  std::condition_variable resultReady_;
  std::condition_variable roomFree_;
  std::deque<std::unique_ptr<ChunkResult>> results_;  // of the chunks from taken_ on
  std::uint64_t taken_ = 0;
  std::uint64_t read_ = 0;
  bool readerDone_ = false;
  bool stopping_ = false;
  bool outOfMemory_ = false;  // on a thread, which stops them all
  // Made beforehand, so that a shortage on a thread can be handed back without memory.
  std::unique_ptr<ChunkResult> shortage_;
  std::vector<std::thread> threads_;
};

}  // namespace ostrel
