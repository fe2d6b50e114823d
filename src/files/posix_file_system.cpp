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
#include <string>

#include "files/deferred_close.h"
#include "files/file_metadata.h"
#include "files/file_system.h"
#include "files/name_walk.h"
#include "files/signal_cleanup.h"
#include "files/stale_temporaries.h"
#include "files/temporary_name.h"
#include "files/unnamed_files.h"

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

// Whether a regular file must be rewritten where it stands rather than replaced: a rename would
// part a hard link, and a file that cannot be read cannot tell what a replacement must keep.
bool rewrittenWhereItStands(const struct stat& status, bool readable) {
  return status.st_nlink > 1 || !readable;
}

// Whether a temporary file could not be created because the folder is closed to new files,
// while the file in it may still be writable.
bool closedToNewFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// 0 when the process may do `access` (access(2)'s bits) to `base` in `folder`, else why not.
int deniedAccess(const WalkedName& found, const char* base, int access, bool follow) {
  const int flags = AT_EACCESS | (follow ? 0 : AT_SYMLINK_NOFOLLOW);
  return ::faccessat(found.folder->descriptor, base, access, flags) == 0 ? 0 : errno;
}

// The kind of what the walk found at the end of a name, as a forecast tells it.
OutputKind kindOf(const WalkedName& found) {
  if (found.kind == NameKind::ownStream)
    return OutputKind::ownStream;
  const mode_t mode = found.status.st_mode;
  if (mode == 0)
    return OutputKind::absent;  // nothing stands there, or the walk never reached it
  if (found.throughProc)
    return OutputKind::kernelName;
  if (S_ISREG(mode))
    return OutputKind::regularFile;
  return S_ISFIFO(mode) ? OutputKind::fifo : OutputKind::otherFile;
}

// The same for two names of one file: its device and inode, or for a file yet to be made
// those of its folder, and its name.
std::string identityOf(std::string_view name, const WalkedName& found) {
  if (!found.folder || !found.base)
    return std::string(name);
  if (found.status.st_mode != 0)
    return std::to_string(found.status.st_dev) + ":" + std::to_string(found.status.st_ino);
  const struct stat& folder = found.folder->status;
  return std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "/" + found.base;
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
  ReplaceForecast foreseeReplace(std::string_view name) override;
  void guard(const char* name) override { walk_.guard(name); }
  std::string currentFolder() const override;

 private:
  // What replaceRegularFile would meet, told as replaceFile's steps are decided, with none taken.
  void foreseeRegularFile(const WalkedName& found, ReplaceForecast& forecast);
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
  UnnamedFiles unnamedFiles_;
};

std::unique_ptr<ReadableFile> PosixFileSystem::openForReading(const char* name, int& error) {
  // A FIFO opens at once, without waiting for a writer; read then as any file, it gives what a
  // writer connected to it sends, or, with none, its end at once. Nor is a terminal taken as
  // the controlling one.
  int descriptor = replacedFiles_.open(AT_FDCWD, name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    error = errno;
    return nullptr;
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = errno;
    ::close(descriptor);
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

// The walk judges the name as it judges it for replaceFile; then faccessat, relative to the
// folder the walk reached, stands for each open or create that replaceFile would make.
ReplaceForecast PosixFileSystem::foreseeReplace(std::string_view name) {
  ReplaceForecast forecast;
  WalkedName found;
  forecast.failure = walk_.walk(name, found);
  forecast.kind = kindOf(found);
  forecast.identity = identityOf(name, found);
  if (forecast.failure)
    return forecast;
  // Rewritten in place: opened for writing where it stands, or under /proc as the kernel
  // resolves it, and never created there.
  auto inPlace = [&found] {
    if (int error = deniedAccess(found, found.base, W_OK, found.throughProc))
      return std::optional<FileError>(FileError{FileStep::openInPlace, error});
    // A socket opens for no one.
    if (S_ISSOCK(found.status.st_mode))
      return std::optional<FileError>(FileError{FileStep::openInPlace, ENXIO});
    return std::optional<FileError>();
  };
  switch (found.kind) {
    case NameKind::ownStream:
      break;
    case NameKind::fifoOrDevice:
      forecast.failure = inPlace();
      break;
    case NameKind::absent:
      if (found.throughProc)
        forecast.failure = inPlace();
      else if (int error = deniedAccess(found, ".", W_OK | X_OK, true))
        forecast.failure = FileError{FileStep::createTemporary, error};
      break;
    case NameKind::regularFile:
      if (found.throughProc)
        forecast.failure = inPlace();
      else
        foreseeRegularFile(found, forecast);
      break;
  }
  return forecast;
}

void PosixFileSystem::foreseeRegularFile(const WalkedName& found, ReplaceForecast& forecast) {
  // Opened as keepIfUnchanged opens it, so that no FIFO put in its place meanwhile can block.
  int descriptor = replacedFiles_.open(found.folder->descriptor, found.base,
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  struct stat opened {};
  if (descriptor >= 0 &&
      (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) ||
       opened.st_dev != found.status.st_dev || opened.st_ino != found.status.st_ino)) {
    ::close(descriptor);
    descriptor = -1;
    errno = EAGAIN;  // it changed while it was looked at
  }
  if (descriptor < 0)
    forecast.readError = errno;
  const int folderError = deniedAccess(found, ".", W_OK | X_OK, true);
  const int fileError = deniedAccess(found, found.base, W_OK, false);
  bool inPlace = rewrittenWhereItStands(found.status, descriptor >= 0) ||
                 (folderError != 0 && closedToNewFiles(folderError)) ||
                 !metadata_.canKeep(descriptor, found.status, *found.folder);
  // Leaving the file as it is sets its time, which only its owner may do.
  forecast.keptWhenSame = descriptor >= 0 &&
                          (found.status.st_uid == ::geteuid() || ::geteuid() == 0) &&
                          fileError != EROFS;
  if (inPlace && fileError != 0)
    forecast.failure = FileError{FileStep::openInPlace, fileError};
  else if (!inPlace && folderError != 0)
    forecast.failure = FileError{FileStep::createTemporary, folderError};
  if (descriptor >= 0)
    forecast.bytes =
        std::make_unique<PosixReadableFile>(descriptor, static_cast<std::uint64_t>(opened.st_size));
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
  bool inPlace = rewrittenWhereItStands(found.status, held >= 0);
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
    inPlace = exists && closedToNewFiles(error);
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
  int descriptor =
      unnamedFiles_.take(folder, found.folder->status.st_dev, found.folder->status.st_ino);
  if (descriptor < 0)
    descriptor = replacedFiles_.open(folder, ".", O_TMPFILE | O_WRONLY, 0666);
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
  if (folder.onProc || !swept_.first(folder.status))
    return;
  staleTemporaries_.sweep(folder.descriptor, descriptor, replacedFiles_);
}

}  // namespace

const char* systemReason(int code) {
  return std::strerror(code);
}

std::unique_ptr<FileSystem> makeSystemFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace ostrel
