// The steps of replacing a file that do not depend on the platform: what differs (how a byte
// is written or read, how a file is locked or emptied) comes in as DescriptorCalls.
#include "files/replace_steps.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ostrel {
namespace {

// Whether the rest of the file open as `descriptor`, read through `buffer` of `capacity` bytes,
// is exactly what `source` hands out.
bool holdsAll(int descriptor, ByteSource& source, char* buffer, std::size_t capacity,
              const DescriptorCalls& calls) {
  std::size_t filled = 0;
  // Bytes from used up to filled are read but not yet compared, so the source's pieces and the
  // reads need not line up: with pieces of 3 and 4 bytes and reads of 5 and 2, the comparisons
  // cover 3, 2 and 2 bytes.
  std::size_t used = 0;
  for (std::string_view next = source.next(); !next.empty(); next = source.next()) {
    while (!next.empty()) {
      if (used == filled) {
        FileResult<std::size_t> count = calls.read(descriptor, buffer, capacity);
        // A failed read counts as a difference, like an early end, so the caller goes on to write
        // the file.
        if (!count.ok() || count.value() == 0)
          return false;
        filled = count.value();
        used = 0;
      }
      std::size_t length = std::min(next.size(), filled - used);
      if (std::memcmp(next.data(), buffer + used, length) != 0)
        return false;
      used += length;
      next.remove_prefix(length);
    }
  }
  char extra;
  if (used != filled)
    return false;
  // One more read must find the end, or a file that grew after its size was taken would pass as
  // equal.
  FileResult<std::size_t> end = calls.read(descriptor, &extra, 1);
  return end.ok() && end.value() == 0;
}

}  // namespace

FileResult<> writeAll(int descriptor, ByteSource& source, bool waits, bool inPlace,
                      const DescriptorCalls& calls) {
  for (std::string_view next = source.next(); !next.empty(); next = source.next()) {
    while (!next.empty()) {
      FileResult<std::size_t> written = calls.write(descriptor, next, waits);
      if (!written.ok())
        return FileError{written.error().step, written.error().code, inPlace};
      // A write that takes nothing would repeat forever, so it ends as a full disk.
      if (written.value() == 0)
        return FileError{FileStep::write, ENOSPC, inPlace};
      next.remove_prefix(written.value());
    }
  }
  return {};
}

bool ByteComparison::holds(int descriptor, std::uint64_t size, ByteSource& source,
                           const DescriptorCalls& calls) {
  const bool same =
      size == source.size() && holdsAll(descriptor, source, buffer_.get(), kBufferBytes, calls);
  // Rewound whatever the result, because after a mismatch the same source is written from its
  // start.
  source.rewind();
  return same;
}

FileResult<> closeWritten(int descriptor, FileResult<> outcome, bool inPlace,
                          const DescriptorCalls& calls) {
  // The descriptor is closed even after a failure, but an earlier failure is the one reported.
  if (calls.close(descriptor) != 0 && outcome.ok())
    return FileError{FileStep::close, errno, inPlace};
  return outcome;
}

std::string identityText(FileIdentity identity) {
  return std::to_string(identity.volume) + ":" + std::to_string(identity.node);
}

FileResult<> rewriteOpened(int descriptor, bool regular, ByteSource& source,
                           const DescriptorCalls& calls) {
  if (regular) {
    // Locked before it is emptied, so that a run that fails to get the lock leaves the contents
    // alone.
    if (FileResult<> locked = calls.lock(descriptor); !locked.ok())
      return locked;
    if (FileResult<> emptied = calls.truncate(descriptor); !emptied.ok())
      return emptied;
  }
  return writeAll(descriptor, source, !regular, true, calls);
}

bool GuardedFiles::holdsFile(FileIdentity file) const {
  return std::any_of(guarded_.begin(), guarded_.end(), [&file](const Guarded& guarded) {
    // The exists test matters because an absent entry holds its folder's identity, not a file's.
    return guarded.exists && guarded.identity == file;
  });
}

bool GuardedFiles::holdsAbsent(FileIdentity folder, std::string_view name) const {
  return std::any_of(guarded_.begin(), guarded_.end(), [&](const Guarded& guarded) {
    return !guarded.exists && guarded.identity == folder && guarded.name == name;
  });
}

const char* systemReason(int code) {
  // A later strerror call may overwrite this text, so use or copy it first.
  return std::strerror(code);
}

}  // namespace ostrel
