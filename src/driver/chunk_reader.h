#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/file_system.h"

namespace ostrel {

/// Reads a control file as chunks of whole lines, each about `chunkBytes` long, so that the
/// chunks can be handled apart and still give the lines of the whole file. A chunk ends right
/// after a line end (never between the CR and LF of a pair) or at the end of the file. The SUB
/// byte (26) ends the file; a UTF-8 byte-order mark at its start is skipped. A line that runs
/// on for longer than a chunk keeps its first 255 bytes, and one more byte when the rest holds
/// anything but spaces, which is all that a line's handling looks at.
class ChunkReader {
 public:
  ChunkReader(ReadableFile& file, std::size_t chunkBytes);

  /// The next chunk into `chunk`, whose buffer it may keep and give back another one; false
  /// when the file is done.
  bool next(std::string& chunk);
  /// The error number of a read that failed, or 0. The lines before the failure were handed
  /// out; a line the failure cut short was not.
  int error() const { return error_; }
  bool byteOrderMarkSkipped() const { return byteOrderMarkSkipped_; }

 private:
  // Reads more of the file onto `pending_`; false once nothing more comes.
  bool readMore();
  void takeIn(std::size_t start);
  void skipByteOrderMark();
  // Keeps what counts of a line that is all of `pending_` and goes on past it.
  void shortenLongLine();
  // The long line's end was found at `at`: its marker byte goes there.
  void finishLongLine(std::size_t at);

  ReadableFile& file_;
  std::size_t chunkBytes_;
  bool sizeKnown_;
  std::uint64_t unread_;   // of the size the file had when opened
  std::string pending_;    // read and not handed out yet, always from a line start
  std::size_t uncut_ = 0;  // bytes at its start known to hold no place for a cut
  bool ended_ = false;
  bool atFileStart_ = true;
  bool skippingLine_ = false;     // dropping the rest of a long line
  bool restHasNonSpace_ = false;  // of that line
  bool byteOrderMarkSkipped_ = false;
  int error_ = 0;
};

}  // namespace ostrel
