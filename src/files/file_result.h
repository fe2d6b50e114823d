#pragma once

#include <cstdint>
#include <utility>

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

/// What a call of the file layer that can fail gives: a `Value`, or the FileError that kept it
/// from being had; FileResult<> carries no value. `Value` must be default-constructible.
template <typename Value = void>
class [[nodiscard]] FileResult {
 public:
  FileResult(Value value) : value_(std::move(value)) {}
  FileResult(FileError error) : error_(error), failed_(true) {}

  bool ok() const { return !failed_; }
  /// Only when ok().
  Value& value() { return value_; }
  const Value& value() const { return value_; }
  /// Only when not ok().
  const FileError& error() const { return error_; }

 private:
  Value value_{};
  FileError error_{};
  bool failed_ = false;
};

template <>
class [[nodiscard]] FileResult<void> {
 public:
  FileResult() = default;
  FileResult(FileError error) : error_(error), failed_(true) {}

  bool ok() const { return !failed_; }
  /// Only when not ok().
  const FileError& error() const { return error_; }

 private:
  FileError error_{};
  bool failed_ = false;
};

}  // namespace ostrel
