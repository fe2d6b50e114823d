#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "text/short_text.h"

namespace ostrel {

/// Reads a control file as plain bytes, one line at a time. A line ends at LF, CR or CR LF;
/// SUB (byte 26) ends the file; only the first 255 bytes of a line are kept and the rest of it
/// is dropped.
class ControlFileReader {
 public:
  enum class Result { line, end, failed };

  ControlFileReader();
  ~ControlFileReader();
  ControlFileReader(const ControlFileReader&) = delete;
  ControlFileReader& operator=(const ControlFileReader&) = delete;

  bool open(const char* fileName);
  /// The next line into `line`; `end` once no byte is left or SUB is next, `failed` on a read
  /// error.
  Result next(ShortText& line);

 private:
  // Refills the buffer when it is used up; false at the end of the file or on an error.
  bool haveByte();
  // Takes the bytes up to the next line end into `line` and consumes the line end.
  // False when a read error cut the line short.
  bool takeLine(ShortText& line);

  std::FILE* file_ = nullptr;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool failed_ = false;
  bool subReached_ = false;
};

}  // namespace ostrel
