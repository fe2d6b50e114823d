// The file system of Linux and other POSIX systems. Each output file is written to a
// temporary file in its own folder and renamed over its name, so that a reader, a killed run
// or a full disk never leaves it empty or cut short. Names are walked from folder descriptors
// (name_walk.h), and everything is created and renamed relative to the folder found.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "files/deferred_close.h"
#include "files/file_metadata.h"
#include "files/file_system.h"
#include "files/name_walk.h"
#include "files/signal_cleanup.h"
#include "files/stale_temporaries.h"
#include "files/temporary_name.h"

namespace ostrel {
namespace {

constexpr int kMostTemporaryNames = 100;
constexpr std::size_t kCompareBytes = std::size_t{64} << 10;
constexpr std::size_t kTemporaryNameBytes = 64;
// How long a FIFO or device may take no byte, and how long another run may hold a file that is
// rewritten in place, before the file counts as not written: a reader that stops reading, or
// a stuck process, must not hold a run that cron or a timer started.
constexpr int kMostWaitForRoomMilliseconds = 10'000;
constexpr long kMostWaitForLockMilliseconds = 2'000;
constexpr std::size_t kSweptFoldersKept = 16;

class PosixReadableFile final : public ReadableFile {
 public:
  PosixReadableFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  ~PosixReadableFile() override { ::close(descriptor_); }

  ReadResult read(char* into, std::size_t capacity) override {
    for (;;) {
      ssize_t count = ::read(descriptor_, into, capacity);
      if (count >= 0)
        return {static_cast<std::size_t>(count), 0};
      if (errno != EINTR)
        return {0, errno};
    }
  }
  std::uint64_t size() const override { return size_; }

 private:
  int descriptor_;
  std::uint64_t size_;
};

// Waits at most kMostWaitForRoomMilliseconds until `descriptor` takes bytes; false when it
// does not, with errno set.
bool waitForRoom(int descriptor) {
  struct pollfd room = {descriptor, POLLOUT, 0};
  for (;;) {
    int ready = ::poll(&room, 1, kMostWaitForRoomMilliseconds);
    if (ready > 0)
      return true;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR)
      return false;
  }
}

// Writes every byte of `source`: a failure as its step and errno value. To a FIFO, a device or
// a stream (`waits`), each write first waits for room, and takes at most what a pipe takes at
// once, so that a descriptor that blocks does not block for longer.
std::optional<FileError> writeAll(int descriptor, ByteSource& source, bool waits, bool inPlace) {
  for (std::string_view piece = source.next(); !piece.empty(); piece = source.next()) {
    while (!piece.empty()) {
      if (waits && !waitForRoom(descriptor))
        return FileError{errno == ETIMEDOUT ? FileStep::stalled : FileStep::write, errno, inPlace};
      std::size_t size = waits ? std::min<std::size_t>(piece.size(), PIPE_BUF) : piece.size();
      ssize_t written = ::write(descriptor, piece.data(), size);
      if (written < 0 && (errno == EINTR || (waits && errno == EAGAIN)))
        continue;
      if (written <= 0)
        return FileError{FileStep::write, written < 0 ? errno : ENOSPC, inPlace};
      piece.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  return std::nullopt;
}

// Whether the file open as `descriptor` holds exactly the bytes of `source`, read through
// `buffer`. The caller has checked the sizes.
bool holdsBytes(int descriptor, ByteSource& source, char* buffer) {
  std::size_t filled = 0;
  std::size_t used = 0;
  for (std::string_view piece = source.next(); !piece.empty(); piece = source.next()) {
    while (!piece.empty()) {
      if (used == filled) {
        ssize_t count = ::read(descriptor, buffer, kCompareBytes);
        if (count <= 0)
          return false;
        filled = static_cast<std::size_t>(count);
        used = 0;
      }
      std::size_t length = std::min(piece.size(), filled - used);
      if (std::memcmp(piece.data(), buffer + used, length) != 0)
        return false;
      used += length;
      piece.remove_prefix(length);
    }
  }
  char extra;
  return used == filled && ::read(descriptor, &extra, 1) == 0;
}

// Takes an exclusive lock on the file, waiting at most kMostWaitForLockMilliseconds for another
// run to let it go. A file system that cannot lock is written unlocked, as it always was.
bool lockExclusively(int descriptor) {
  long waited = 0;
  long pause = 1;
  for (;;) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
      return true;
    if (errno == EINTR)
      continue;
    if (errno != EWOULDBLOCK)
      return true;
    if (waited >= kMostWaitForLockMilliseconds)
      return false;
    const struct timespec nap = {0, pause * 1'000'000};
    ::nanosleep(&nap, nullptr);
    waited += pause;
    pause = std::min(pause * 2, 64L);
  }
}

// The folders whose stale temporary files were looked for, the last few: a file system
// identity each.
class SweptFolders {
 public:
  // False when `folder` was swept already; otherwise it counts as swept from now.
  bool first(const struct stat& folder) {
    for (std::size_t index = 0; index < count_; ++index) {
      if (folders_[index].device == folder.st_dev && folders_[index].node == folder.st_ino)
        return false;
    }
    folders_[next_] = {folder.st_dev, folder.st_ino};
    next_ = (next_ + 1) % kSweptFoldersKept;
    count_ = std::min(count_ + 1, kSweptFoldersKept);
    return true;
  }

 private:
  struct Folder {
    dev_t device;
    ino_t node;
  };
  Folder folders_[kSweptFoldersKept]{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem()
      : processId_(static_cast<unsigned long>(::getpid())),
        compareBuffer_(new char[kCompareBytes]),
        walk_(replacedFiles_) {}

  std::unique_ptr<ReadableFile> openForReading(const char* name, int& error) override;
  std::optional<FileError> replaceFile(std::string_view name, ByteSource& source) override;
  void guard(const char* name) override { walk_.guard(name); }
  std::string currentFolder() const override;

 private:
  std::optional<FileError> replaceRegularFile(const WalkedName& found, ByteSource& source);
  std::optional<FileError> createFile(const WalkedName& found, ByteSource& source);
  // Writes through a temporary file and a rename. Sets `inPlace`, with nothing changed, where
  // that cannot keep what the file is: it must be rewritten where it stands.
  std::optional<FileError> replaceThroughTemporary(const WalkedName& found, int old,
                                                   ByteSource& source, bool& inPlace);
  int createTemporary(const WalkedName& found, mode_t mode, char (&temporary)[kTemporaryNameBytes]);
  // Opened without O_TRUNC; a regular file is locked, then truncated. A FIFO or device is
  // neither locked nor truncated.
  std::optional<FileError> rewriteInPlace(const WalkedName& found, ByteSource& source);
  std::optional<FileError> writeToStream(int stream, ByteSource& source);
  // Leaves a file that holds the bytes already as it is, but for its modification time, as a
  // watcher of the file expects after a run. False when it must be written; `held` is then a
  // descriptor of it, or -1, whose closing may free its old blocks once it is replaced.
  bool keepIfUnchanged(const WalkedName& found, ByteSource& source, int& held);
  // Creates a file under a name that is free, out of sight until its bytes are all there.
  // False, with nothing made, where the system cannot do it so.
  bool createUnseen(const WalkedName& found, ByteSource& source, std::optional<FileError>& failure);
  // Once per folder, with a file just written there open as `descriptor`: the stale temporary
  // files of killed runs go.
  void sweepOnce(const WalkedFolder& folder, int descriptor);

  unsigned long processId_;
  unsigned counter_ = 0;
  // Made once, so that no file costs an allocation, and left unset: pages that no file needs
  // are never touched.
  std::unique_ptr<char[]> compareBuffer_;
  MetadataCopy metadata_;
  SweptFolders swept_;
  DeferredClose replacedFiles_;  // before the walk, which opens through it; closed last
  StaleTemporaries staleTemporaries_;
  NameWalk walk_;
};

std::unique_ptr<ReadableFile> PosixFileSystem::openForReading(const char* name, int& error) {
  int descriptor = replacedFiles_.open(AT_FDCWD, name, O_RDONLY);
  if (descriptor < 0) {
    error = errno;
    return nullptr;
  }
  struct stat status {};
  std::uint64_t size = 0;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
    size = static_cast<std::uint64_t>(status.st_size);
  return std::make_unique<PosixReadableFile>(descriptor, size);
}

std::string PosixFileSystem::currentFolder() const {
  char folder[PATH_MAX];
  return ::getcwd(folder, sizeof folder) != nullptr ? folder : "";
}

std::optional<FileError> PosixFileSystem::replaceFile(std::string_view name, ByteSource& source) {
  WalkedName found;
  if (std::optional<FileError> failure = walk_.walk(name, found))
    return failure;
  switch (found.kind) {
    case NameKind::ownStream:
      return writeToStream(found.stream, source);
    case NameKind::fifoOrDevice:
      return rewriteInPlace(found, source);
    case NameKind::absent:
      return found.throughProc ? rewriteInPlace(found, source) : createFile(found, source);
    case NameKind::regularFile:
      break;
  }
  return found.throughProc ? rewriteInPlace(found, source) : replaceRegularFile(found, source);
}

std::optional<FileError> PosixFileSystem::createFile(const WalkedName& found, ByteSource& source) {
  std::optional<FileError> failure;
  if (createUnseen(found, source, failure))
    return failure;
  bool inPlace = false;
  return replaceThroughTemporary(found, -1, source, inPlace);
}

std::optional<FileError> PosixFileSystem::replaceRegularFile(const WalkedName& found,
                                                             ByteSource& source) {
  int held = -1;
  if (keepIfUnchanged(found, source, held))
    return std::nullopt;
  // A rename would part a hard link; a file that cannot be read cannot tell what it keeps.
  bool inPlace = found.status.st_nlink > 1 || held < 0;
  std::optional<FileError> failure;
  if (!inPlace)
    failure = replaceThroughTemporary(found, held, source, inPlace);
  if (inPlace)
    failure = rewriteInPlace(found, source);
  if (held >= 0)
    replacedFiles_.close(held);
  return failure;
}

int PosixFileSystem::createTemporary(const WalkedName& found, mode_t mode,
                                     char (&temporary)[kTemporaryNameBytes]) {
  const int folder = found.folder->descriptor;
  for (int attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
    formatTemporaryName(temporary, sizeof temporary, processId_, counter_++);
    noteTemporaryFile(folder, temporary);
    int descriptor = replacedFiles_.open(folder, temporary, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (descriptor >= 0)
      return descriptor;
    const int error = errno;
    forgetTemporaryFile();
    if (error != EEXIST) {
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

std::optional<FileError> PosixFileSystem::replaceThroughTemporary(const WalkedName& found, int old,
                                                                  ByteSource& source,
                                                                  bool& inPlace) {
  const bool exists = old >= 0;
  const int folder = found.folder->descriptor;
  char temporary[kTemporaryNameBytes];
  int descriptor =
      createTemporary(found, exists ? MetadataCopy::creationMode(found.status) : 0666, temporary);
  if (descriptor < 0) {
    int error = errno;
    // A folder closed to new files may still hold a file that can be written.
    inPlace = exists && (error == EACCES || error == EPERM || error == EROFS);
    return FileError{FileStep::createTemporary, error};
  }
  if (exists && !metadata_.copy(old, descriptor, found.status, *found.folder)) {
    ::close(descriptor);
    ::unlinkat(folder, temporary, 0);
    forgetTemporaryFile();
    inPlace = true;
    return std::nullopt;
  }
  std::optional<FileError> failure = writeAll(descriptor, source, false, false);
  if (!failure)
    sweepOnce(*found.folder, descriptor);
  if (::close(descriptor) != 0 && !failure)
    failure = FileError{FileStep::close, errno};
  if (!failure && ::renameat(folder, temporary, folder, found.base) != 0)
    failure = FileError{FileStep::rename, errno};
  if (failure)
    ::unlinkat(folder, temporary, 0);
  forgetTemporaryFile();
  return failure;
}

std::optional<FileError> PosixFileSystem::rewriteInPlace(const WalkedName& found,
                                                         ByteSource& source) {
  // Never O_CREAT on a file that is there, never waiting for a FIFO's reader, never a
  // controlling terminal; through /proc the kernel follows its own links.
  int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY;
  flags |= found.throughProc ? 0 : O_NOFOLLOW;
  flags |= found.kind == NameKind::absent ? O_CREAT | O_EXCL : 0;
  int descriptor = replacedFiles_.open(found.folder->descriptor, found.base, flags, 0666);
  if (descriptor < 0) {
    const bool fifo = found.kind != NameKind::absent && S_ISFIFO(found.status.st_mode);
    return FileError{errno == ENXIO && fifo ? FileStep::noReader : FileStep::openInPlace, errno};
  }
  struct stat opened {};
  std::optional<FileError> failure;
  if (::fstat(descriptor, &opened) != 0)
    failure = FileError{FileStep::openInPlace, errno};
  const bool regular = S_ISREG(opened.st_mode);
  if (!failure && regular && !lockExclusively(descriptor))
    failure = FileError{FileStep::lock, EWOULDBLOCK};
  if (!failure && regular && ::ftruncate(descriptor, 0) != 0)
    failure = FileError{FileStep::truncate, errno};
  if (!failure)
    failure = writeAll(descriptor, source, !regular, true);
  if (!failure && regular)
    sweepOnce(*found.folder, descriptor);
  if (::close(descriptor) != 0 && !failure)
    failure = FileError{FileStep::close, errno, true};
  return failure;
}

// The stream is written as it stands, after whatever the run printed before: no truncation,
// no rename, nothing opened.
std::optional<FileError> PosixFileSystem::writeToStream(int stream, ByteSource& source) {
  struct stat status {};
  const bool regular = ::fstat(stream, &status) == 0 && S_ISREG(status.st_mode);
  return writeAll(stream, source, !regular, true);
}

bool PosixFileSystem::keepIfUnchanged(const WalkedName& found, ByteSource& source, int& held) {
  held = replacedFiles_.open(found.folder->descriptor, found.base,
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (held < 0 || static_cast<std::uint64_t>(found.status.st_size) != source.size())
    return false;
  bool same = holdsBytes(held, source, compareBuffer_.get());
  source.rewind();
  const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  if (!same || ::futimens(held, times) != 0)
    return false;
  sweepOnce(*found.folder, held);
  ::close(held);
  held = -1;
  return true;
}

bool PosixFileSystem::createUnseen(const WalkedName& found, ByteSource& source,
                                   std::optional<FileError>& failure) {
#if defined(__linux__) && defined(O_TMPFILE)
  const int folder = found.folder->descriptor;
  int descriptor = replacedFiles_.open(folder, ".", O_TMPFILE | O_WRONLY, 0666);
  if (descriptor < 0)
    return false;
  if ((failure = writeAll(descriptor, source, false, false))) {
    ::close(descriptor);
    return true;
  }
  sweepOnce(*found.folder, descriptor);
  // The file gets its name only now; /proc names the open file for linkat.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
  bool linked = ::linkat(AT_FDCWD, self, folder, found.base, AT_SYMLINK_FOLLOW) == 0;
  if (::close(descriptor) != 0 && linked) {
    failure = FileError{FileStep::close, errno};
    ::unlinkat(folder, found.base, 0);
  }
  // A name taken meanwhile by another run, or no /proc: a temporary file and a rename do it.
  if (!linked)
    source.rewind();
  return linked;
#else
  (void)found;
  (void)source;
  (void)failure;
  return false;
#endif
}

void PosixFileSystem::sweepOnce(const WalkedFolder& folder, int descriptor) {
  struct stat written {};
  if (folder.onProc || !swept_.first(folder.status) || ::fstat(descriptor, &written) != 0)
    return;
  staleTemporaries_.sweep(folder.descriptor, written.st_mtim, replacedFiles_);
}

}  // namespace

const char* systemReason(int code) {
  return std::strerror(code);
}

std::unique_ptr<FileSystem> makeSystemFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace ostrel
