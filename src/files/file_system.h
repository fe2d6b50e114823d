#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

/// The step of reading or replacing a file that failed.
enum class FileStep : std::uint8_t {
  open,             // opening a control file
  read,             // reading a control file
  reachFolder,      // opening a folder on the way to the output name
  inspect,          // looking at what the output name is now
  createTemporary,  // creating the temporary file beside it
  openInPlace,      // opening a file that is rewritten where it stands
  write,
  close,
  rename,       // putting the temporary file in place of the name
  guarded,      // the name denotes a file the run reads
  linkRefused,  // a symbolic link of another user in a folder anyone may write to
  fileRefused,  // a file or FIFO of another user in a folder anyone may write to
  noReader,     // a FIFO that no process reads
  lock,         // another process held the file locked longer than the run waits
  truncate,     // cutting a file rewritten in place to nothing
  stalled,      // a FIFO or device that took no byte for as long as the run waits
};

/// A failed step and the system's error number (an errno value). `inPlace` tells that the
/// file was being rewritten where it stands (a FIFO or device is written so too), so that it
/// may hold part of the new text now; otherwise a failure left it with its old bytes.
struct FileError {
  FileStep step;
  int code;
  bool inPlace = false;
};

/// What one read gave: `count` bytes (0 at the end), or `error` when it is not 0.
struct ReadResult {
  std::size_t count;
  int error;
};

/// A file opened for reading, read front to back.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  /// Reads up to `capacity` bytes into `into`.
  virtual ReadResult read(char* into, std::size_t capacity) = 0;
  /// The size when it was opened, or 0 where the system cannot tell (a pipe).
  virtual std::uint64_t size() const = 0;
};

/// The new bytes of a file, handed out a piece at a time, as often as asked.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// The number of bytes in all.
  virtual std::uint64_t size() const = 0;
  /// The next piece; empty once every byte has been handed out.
  virtual std::string_view next() = 0;
  /// Starts again from the first piece.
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
  /// The failure replaceFile would meet before it writes a byte. One that only writing shows
  /// (a full disk, a size limit, a device that refuses the bytes) is not foreseen.
  std::optional<FileError> failure;
  /// A regular file's bytes now; null, with `readError` set, when they cannot be read.
  std::unique_ptr<ReadableFile> bytes;
  int readError = 0;
  /// Whether a regular file that holds the new bytes already would be left as it is.
  bool keptWhenSame = false;
  /// The same for two names of one file, or of one file yet to be created.
  std::string identity;
};

/// The one way the program reaches files: reading control files and replacing output files.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Opens `name` for reading; null with `error` set when it cannot be opened.
  virtual std::unique_ptr<ReadableFile> openForReading(const char* name, int& error) = 0;

  /// Gives `name` the bytes of `source`, whole: a reader of the name sees its old bytes until
  /// the new ones are all in place. A file that holds those bytes already may be left as it
  /// is, its modification time set to now. On failure the file keeps its old bytes, except
  /// where it must be rewritten in place (not a regular file, several hard links, another
  /// owner, what a replacement could not keep). A name that denotes the run's own standard
  /// output or error gets the bytes written to that stream. `name` holds no zero byte.
  virtual std::optional<FileError> replaceFile(std::string_view name, ByteSource& source) = 0;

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
