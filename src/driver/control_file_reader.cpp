#include "driver/control_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ostrel {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{256} << 10;
constexpr unsigned char kSub = 26;

// Lowers `limit` to the index of the first `byte` in front of it, if there is one.
void stopAtFirst(const unsigned char* bytes, unsigned char byte, std::size_t from,
                 std::size_t& limit) {
  if (const void* found = std::memchr(bytes + from, byte, limit - from))
    limit = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
}

// The number of bytes in front of the first CR, LF or SUB, or `size` when there is none. It
// looks a window at a time, so that a file whose lines end with CR alone is not searched for
// LF to the end of the buffer for every one of its lines.
std::size_t lengthToLineEnd(const unsigned char* bytes, std::size_t size) {
  constexpr std::size_t kWindow = 512;
  for (std::size_t from = 0; from < size; from += kWindow) {
    const std::size_t windowEnd = std::min(size, from + kWindow);
    std::size_t limit = windowEnd;
    stopAtFirst(bytes, '\n', from, limit);
    stopAtFirst(bytes, '\r', from, limit);
    stopAtFirst(bytes, kSub, from, limit);
    if (limit < windowEnd)
      return limit;
  }
  return size;
}

}  // namespace

ControlFileReader::ControlFileReader() : buffer_(new unsigned char[kBufferBytes]) {}

ControlFileReader::~ControlFileReader() {
  if (file_ != nullptr)
    std::fclose(file_);
}

bool ControlFileReader::open(const char* fileName) {
  file_ = std::fopen(fileName, "rb");
  return file_ != nullptr;
}

bool ControlFileReader::haveByte() {
  if (position_ < filled_)
    return true;
  if (file_ == nullptr || failed_)
    return false;
  position_ = 0;
  filled_ = std::fread(buffer_.get(), 1, kBufferBytes, file_);
  if (filled_ == 0 && std::ferror(file_))
    failed_ = true;
  return filled_ != 0;
}

bool ControlFileReader::takeLine(ShortText& line) {
  line.truncate(0);
  while (haveByte()) {
    const unsigned char* start = buffer_.get() + position_;
    std::size_t available = filled_ - position_;
    std::size_t length = lengthToLineEnd(start, available);
    // Bytes past the 255th are dropped by append, so a long line costs only the scan.
    line.append(std::string_view(reinterpret_cast<const char*>(start), length));
    position_ += length;
    if (length == available)
      continue;
    unsigned char lineEnd = buffer_[position_];
    if (lineEnd == kSub) {
      subReached_ = true;
      return true;
    }
    ++position_;
    if (lineEnd == '\r' && haveByte() && buffer_[position_] == '\n')
      ++position_;
    return true;
  }
  return !failed_;
}

ControlFileReader::Result ControlFileReader::next(ShortText& line) {
  if (subReached_)
    return Result::end;
  if (!haveByte())
    return failed_ ? Result::failed : Result::end;
  if (buffer_[position_] == kSub) {
    subReached_ = true;
    return Result::end;
  }
  return takeLine(line) ? Result::line : Result::failed;
}

}  // namespace ostrel
