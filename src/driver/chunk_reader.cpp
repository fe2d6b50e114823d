#include "driver/chunk_reader.h"

#include <algorithm>
#include <string_view>

namespace ostrel {
namespace {

constexpr char kSub = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kKeptOfLongLine = 255;
// A line is shortened only once it is this long, so that tiny chunks in tests still hold
// whole lines of ordinary length.
constexpr std::size_t kShortenFrom = 4096;

// Where a chunk may end: right after the last LF, or else right after the last CR that is
// followed by a byte (which is not LF, there being none). npos when there is no such place.
// The bytes before `from` hold no such place.
std::size_t cutPoint(std::string_view bytes, std::size_t from) {
  std::string_view searched = bytes.substr(from);
  std::size_t lastLineFeed = searched.rfind('\n');
  if (lastLineFeed != std::string_view::npos)
    return from + lastLineFeed + 1;
  if (searched.size() < 2)
    return std::string_view::npos;
  std::size_t lastReturn = searched.rfind('\r', searched.size() - 2);
  return lastReturn == std::string_view::npos ? lastReturn : from + lastReturn + 1;
}

bool holdsNonSpace(std::string_view bytes) {
  return bytes.find_first_not_of(' ') != std::string_view::npos;
}

}  // namespace

ChunkReader::ChunkReader(ReadableFile& file, std::size_t chunkBytes)
    : file_(file),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
      sizeKnown_(file.size() != 0),
      unread_(file.size()) {}

bool ChunkReader::next(std::string& chunk) {
  // The bytes are read into the caller's buffer, which its thread has just used, so that they
  // land in that processor's cache; the buffer of the last chunk went to another thread.
  chunk.assign(pending_);
  pending_.swap(chunk);
  for (;;) {
    bool enough = pending_.size() >= chunkBytes_ && !atFileStart_ && !skippingLine_;
    if (enough || ended_) {
      // A CR at the end of what was searched may have a byte after it now.
      std::size_t from = uncut_ > 0 ? uncut_ - 1 : 0;
      std::size_t cut = ended_ ? pending_.size() : cutPoint(pending_, from);
      if (cut != std::string_view::npos && cut > 0) {
        // The chunk keeps the buffer; what follows the cut starts the next one.
        chunk.swap(pending_);
        pending_.assign(chunk, cut, std::string::npos);
        chunk.resize(cut);
        uncut_ = 0;
        return true;
      }
      uncut_ = pending_.size();
      if (ended_)
        return false;
      if (pending_.size() >= kShortenFrom)
        shortenLongLine();
    }
    if (!readMore())
      ended_ = true;
  }
}

bool ChunkReader::readMore() {
  if (ended_)
    return false;
  // A small file is read into a buffer of its size, and its end found by one more read; a file
  // that grows meanwhile is read on in small reads first.
  std::size_t wanted = chunkBytes_;
  if (sizeKnown_ && unread_ < wanted)
    wanted = static_cast<std::size_t>(std::max<std::uint64_t>(unread_ + 1, 4096));
  wanted = std::min(wanted, chunkBytes_);
  std::size_t start = pending_.size();
  // Room for what is left of the last chunk and twice what is read, so that the buffer is not
  // moved, and its pages newly faulted in, each time the rest of a line is a few bytes longer.
  if (pending_.capacity() < start + wanted)
    pending_.reserve(start + 2 * wanted);
  pending_.resize(start + wanted);
  FileResult<std::size_t> result = file_.read(pending_.data() + start, wanted);
  const std::size_t count = result.ok() ? result.value() : 0;
  pending_.resize(start + count);
  unread_ = unread_ > count ? unread_ - count : 0;
  if (!result.ok()) {
    error_ = result.error().code;
    // A line the failure cut short could name the wrong file: only whole lines count.
    std::size_t lastEnd = pending_.find_last_of("\r\n");
    pending_.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    return false;
  }
  if (count == 0) {
    atFileStart_ = false;
    if (skippingLine_)
      finishLongLine(pending_.size());
    return false;
  }
  takeIn(start);
  return !ended_;
}

void ChunkReader::finishLongLine(std::size_t at) {
  skippingLine_ = false;
  if (restHasNonSpace_)
    pending_.insert(at, 1, 'x');
}

// Looks at the bytes just read, from `start` on.
void ChunkReader::takeIn(std::size_t start) {
  std::size_t sub = pending_.find(kSub, start);
  if (sub != std::string::npos) {
    pending_.resize(sub);
    ended_ = true;
  }
  if (atFileStart_)
    skipByteOrderMark();
  if (!skippingLine_)
    return;
  std::size_t lineEnd = pending_.find_first_of("\r\n", start);
  std::size_t restEnd = lineEnd == std::string::npos ? pending_.size() : lineEnd;
  restHasNonSpace_ =
      restHasNonSpace_ || holdsNonSpace(std::string_view(pending_).substr(start, restEnd - start));
  pending_.erase(start, restEnd - start);
  if (lineEnd != std::string::npos || ended_)
    finishLongLine(start);
}

void ChunkReader::skipByteOrderMark() {
  std::string_view read = pending_;
  std::string_view mark = kByteOrderMark.substr(0, std::min(read.size(), kByteOrderMark.size()));
  if (!read.starts_with(mark)) {
    atFileStart_ = false;
    return;
  }
  if (read.size() < kByteOrderMark.size() && !ended_)
    return;  // too few bytes yet to tell
  atFileStart_ = false;
  if (read.size() >= kByteOrderMark.size()) {
    pending_.erase(0, kByteOrderMark.size());
    byteOrderMarkSkipped_ = true;
  }
}

void ChunkReader::shortenLongLine() {
  uncut_ = 0;
  // A CR at the very end may be the line's end, or the first half of a CR LF pair.
  bool endsWithReturn = pending_.back() == '\r';
  std::size_t restEnd = pending_.size() - (endsWithReturn ? 1 : 0);
  restHasNonSpace_ =
      holdsNonSpace(std::string_view(pending_).substr(kKeptOfLongLine, restEnd - kKeptOfLongLine));
  pending_.erase(kKeptOfLongLine, restEnd - kKeptOfLongLine);
  skippingLine_ = true;
  if (endsWithReturn)
    finishLongLine(kKeptOfLongLine);
}

}  // namespace ostrel
