#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/file_result.h"

namespace ostrel {

/// A file opened for reading, read front to back.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  /// Reads up to `capacity` bytes into `into`: how many it read, 0 at the end.
  virtual FileResult<std::size_t> read(char* into, std::size_t capacity) = 0;
  /// The size when it was opened, or 0 where the system cannot tell (a pipe).
  virtual std::uint64_t size() const = 0;
};

/// The new bytes of a file, handed out a buffer at a time, as often as asked.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// The number of bytes in all.
  virtual std::uint64_t size() const = 0;
  /// The next buffer of bytes; empty once every byte has been handed out.
  virtual std::string_view next() = 0;
  /// Starts again from the first buffer.
  virtual void rewind() = 0;
};

/// What stands at an output name now.
enum class OutputKind : std::uint8_t {
  absent,       // replaceFile would create it
  regularFile,  // replaced whole, or left as it is when it holds the bytes already
  fifo,         // written in place, and only while a process reads it
  otherFile,    // a folder, a device or a socket
  ownStream,    // the run's own standard output or error: the text goes there as it stands
  kernelName,   // a name under /proc, which the kernel resolves: written in place
};

/// What replaceFile would meet at a name, told from what can be seen without writing: nothing
/// is created, and only a regular file is opened, to be read.
struct ReplaceForecast {
  OutputKind kind = OutputKind::absent;
  /// What replaceFile would give, told by the failures it would meet before it writes a byte.
  /// One that only writing shows (a full disk, a size limit, a device that refuses the bytes)
  /// is not foreseen.
  FileResult<> outcome;
  /// A regular file's bytes now, or why they cannot be read; null for anything else.
  FileResult<std::unique_ptr<ReadableFile>> bytes{nullptr};
  /// Whether a regular file that holds the new bytes already would be left as it is.
  bool keptWhenSame = false;
  /// The same for two names of one file, or of one file yet to be created.
  std::string identity;
};

/// The one way the program reaches files: reading control files and replacing output files.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Opens `name` for reading (FileStep::open when it cannot be); never null.
  virtual FileResult<std::unique_ptr<ReadableFile>> openForReading(const char* name) = 0;

  /// Gives `name` the bytes of `source`, whole: a reader of the name sees its old bytes until
  /// the new ones are all in place. A file that holds those bytes already may be left as it
  /// is, its modification time set to now. On failure the file keeps its old bytes, except
  /// where it must be rewritten in place (not a regular file, several hard links, another
  /// owner, what a replacement could not keep). A name that denotes the run's own standard
  /// output or error gets the bytes written to that stream. `name` holds no zero byte.
  virtual FileResult<> replaceFile(std::string_view name, ByteSource& source) = 0;

  /// What replaceFile(name, ...) would meet, found without changing anything.
  virtual ReplaceForecast foreseeReplace(std::string_view name) = 0;

  /// Marks the file `name` denotes, now or once it is created, as one replaceFile refuses
  /// (with FileStep::guarded): the control files, however an output name spells them.
  virtual void guard(const char* name) = 0;

  /// The folder relative names are read from, for messages; empty when unknown.
  virtual std::string currentFolder() const = 0;
};

/// The system's wording of an error number, such as "No space left on device".
const char* systemReason(int code);

/// The file system of the platform the program runs on.
std::unique_ptr<FileSystem> makeSystemFileSystem();

/// Makes SIGTERM, SIGINT and SIGHUP remove the temporary file being written, then end the
/// process as they would have; the files replaced before stay replaced.
void removeTemporaryFileOnSignals();

}  // namespace ostrel
