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
#include "files/replace_steps.h"
#include "files/signal_cleanup.h"
#include "files/stale_temporaries.h"
#include "files/unnamed_files.h"

namespace ostrel {
namespace {

/// How the bytes reach what a name stands for.
enum class WritePlan {
  toStream,  // the run's own standard output or error, as it stands
  inPlace,   // a FIFO or device, or a name under /proc that the kernel resolves
  create,    // nothing there yet
  replace,   // a regular file, through a temporary file
};

WritePlan planOf(const WalkedName& found) {
  if (found.kind == NameKind::ownStream)
    return WritePlan::toStream;
  if (found.throughProc || found.kind == NameKind::fifoOrDevice)
    return WritePlan::inPlace;
  return found.kind == NameKind::absent ? WritePlan::create : WritePlan::replace;
}
// How long a FIFO or device may take no byte, and how long another run may hold a file that is
// rewritten in place, before the file counts as not written: a reader that stops reading, or
// a stuck process, must not hold a run that cron or a timer started.
constexpr int kMostWaitForRoomMilliseconds = 10'000;
constexpr long kMostWaitForLockMilliseconds = 2'000;
constexpr std::size_t kSweptFoldersKept = 16;

// Reads once, again when a signal interrupts it: every read of a file goes through here.
FileResult<std::size_t> readSome(int descriptor, char* into, std::size_t capacity) {
  for (;;) {
    ssize_t count = ::read(descriptor, into, capacity);
    if (count >= 0)
      return static_cast<std::size_t>(count);
    if (errno != EINTR)
      return FileError{FileStep::read, errno};
  }
}

// Waits at most kMostWaitForRoomMilliseconds until `descriptor` takes bytes.
FileResult<> waitForRoom(int descriptor) {
  struct pollfd room = {descriptor, POLLOUT, 0};
  for (;;) {
    int ready = ::poll(&room, 1, kMostWaitForRoomMilliseconds);
    if (ready > 0)
      return {};
    if (ready == 0)
      return FileError{FileStep::stalled, ETIMEDOUT};
    if (errno != EINTR)
      return FileError{FileStep::write, errno};
  }
}

// To a FIFO, a device or a stream (`waits`), each write first waits for room, and takes at
// most what a pipe takes at once, so that a descriptor that blocks does not block for longer.
FileResult<std::size_t> writeSome(int descriptor, std::string_view bytes, bool waits) {
  for (;;) {
    if (waits) {
      if (FileResult<> room = waitForRoom(descriptor); !room.ok())
        return room.error();
    }
    std::size_t size = waits ? std::min<std::size_t>(bytes.size(), PIPE_BUF) : bytes.size();
    ssize_t written = ::write(descriptor, bytes.data(), size);
    if (written >= 0)
      return static_cast<std::size_t>(written);
    if (errno != EINTR && !(waits && errno == EAGAIN))
      return FileError{FileStep::write, errno};
  }
}

// Takes an exclusive lock on the file, waiting at most kMostWaitForLockMilliseconds for another
// run to let it go. A file system that cannot lock is written unlocked, as it always was.
FileResult<> lockExclusively(int descriptor) {
  long waited = 0;
  long pause = 1;
  for (;;) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
      return {};
    if (errno == EINTR)
      continue;
    if (errno != EWOULDBLOCK)
      return {};
    if (waited >= kMostWaitForLockMilliseconds)
      return FileError{FileStep::lock, EWOULDBLOCK};
    const struct timespec nap = {0, pause * 1'000'000};
    ::nanosleep(&nap, nullptr);
    waited += pause;
    pause = std::min(pause * 2, 64L);
  }
}

FileResult<> truncateToNothing(int descriptor) {
  if (::ftruncate(descriptor, 0) != 0)
    return FileError{FileStep::truncate, errno};
  return {};
}

// How a regular file about to be replaced is opened, to be compared and have its metadata
// copied: never following a link, and never blocking on what was put in its place.
constexpr int kOldFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

constexpr DescriptorCalls kCalls = {writeSome, readSome, lockExclusively, truncateToNothing,
                                    ::close};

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

// Whether the process may do `access` (access(2)'s bits) to `base` in the folder found; why
// not as a failure of `step`, the step that would meet it.
FileResult<> mayAccess(const WalkedName& found, const char* base, int access, bool follow,
                       FileStep step) {
  const int flags = AT_EACCESS | (follow ? 0 : AT_SYMLINK_NOFOLLOW);
  if (::faccessat(found.folder->descriptor, base, access, flags) != 0)
    return FileError{step, errno};
  return {};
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
std::string forecastIdentity(std::string_view name, const WalkedName& found) {
  if (!found.folder || !found.base)
    return std::string(name);
  const bool exists = found.status.st_mode != 0;
  const FileIdentity identity = identityOf(exists ? found.status : found.folder->status);
  std::string text = identityText(identity);
  return exists ? text : text + "/" + found.base;
}

// The folders whose stale temporary files were looked for, the last few: a file system
// identity each.
class SweptFolders {
 public:
  // False when `folder` was swept already; otherwise it counts as swept from now.
  bool first(const struct stat& folder) {
    for (std::size_t index = 0; index < count_; ++index) {
      if (folders_[index] == identityOf(folder))
        return false;
    }
    folders_[next_] = identityOf(folder);
    next_ = (next_ + 1) % kSweptFoldersKept;
    count_ = std::min(count_ + 1, kSweptFoldersKept);
    return true;
  }

 private:
  FileIdentity folders_[kSweptFoldersKept]{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem() : processId_(static_cast<unsigned long>(::getpid())), walk_(replacedFiles_) {}

  FileResult<std::unique_ptr<ReadableFile>> openForReading(const char* name) override;
  FileResult<> replaceFile(std::string_view name, ByteSource& source) override;
  ReplaceForecast foreseeReplace(std::string_view name) override;
  void guard(const char* name) override { walk_.guard(name); }
  std::string currentFolder() const override;

 private:
  // What replaceRegularFile would meet, told as replaceFile's steps are decided, with none taken.
  void foreseeRegularFile(const WalkedName& found, ReplaceForecast& forecast);
  FileResult<> replaceRegularFile(const WalkedName& found, ByteSource& source);
  FileResult<> createFile(const WalkedName& found, ByteSource& source);
  // Writes through a temporary file and a rename: whether it did, or a failure. It did not,
  // with nothing changed, where that cannot keep what the file is: it must be rewritten where
  // it stands.
  FileResult<bool> replaceThroughTemporary(const WalkedName& found, int old, ByteSource& source);
  FileResult<int> createTemporary(const WalkedName& found, mode_t mode,
                                  char (&temporary)[kTemporaryNameBytes]);
  // Opened without O_TRUNC; a regular file is locked, then truncated. A FIFO or device is
  // neither locked nor truncated.
  FileResult<> rewriteInPlace(const WalkedName& found, ByteSource& source);
  FileResult<> writeToStream(const WalkedName& found, ByteSource& source);
  // Leaves the file open as `held`, when it holds the bytes already, as it is but for its
  // modification time, as a watcher of the file expects after a run, and closes `held`; whether
  // it did.
  bool keepIfUnchanged(const WalkedName& found, ByteSource& source, int held);
  // Creates a file under a name that is free, out of sight until its bytes are all there:
  // whether it did, or a failure. It did not, with nothing made, where the system cannot do
  // it so.
  FileResult<bool> createUnseen(const WalkedName& found, ByteSource& source);
  // Once per folder, with a file just written there open as `descriptor`: the stale temporary
  // files of killed runs go.
  void sweepOnce(const WalkedFolder& folder, int descriptor);

  unsigned long processId_;
  unsigned counter_ = 0;
  ByteComparison comparison_;
  MetadataCopy metadata_;
  SweptFolders swept_;
  DeferredClose replacedFiles_;  // before the walk, which opens through it; closed last
  StaleTemporaries staleTemporaries_;
  NameWalk walk_;
  UnnamedFiles unnamedFiles_;
};

FileResult<std::unique_ptr<ReadableFile>> PosixFileSystem::openForReading(const char* name) {
  // A FIFO opens at once, without waiting for a writer; read then as any file, it gives what a
  // writer connected to it sends, or, with none, its end at once. Nor is a terminal taken as
  // the controlling one.
  int descriptor = replacedFiles_.open(AT_FDCWD, name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0)
    return FileError{FileStep::open, errno};
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(descriptor);
    return FileError{FileStep::open, error};
  }
  struct stat status {};
  std::uint64_t size = 0;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
    size = static_cast<std::uint64_t>(status.st_size);
  return std::unique_ptr<ReadableFile>(std::make_unique<DescriptorFile>(descriptor, size, kCalls));
}

std::string PosixFileSystem::currentFolder() const {
  char folder[PATH_MAX];
  return ::getcwd(folder, sizeof folder) != nullptr ? folder : "";
}

FileResult<> PosixFileSystem::replaceFile(std::string_view name, ByteSource& source) {
  WalkedName found;
  if (FileResult<> walked = walk_.walk(name, found); !walked.ok())
    return walked;
  switch (planOf(found)) {
    case WritePlan::toStream:
      return writeToStream(found, source);
    case WritePlan::inPlace:
      return rewriteInPlace(found, source);
    case WritePlan::create:
      return createFile(found, source);
    case WritePlan::replace:
      break;
  }
  return replaceRegularFile(found, source);
}

// The walk judges the name as it judges it for replaceFile; then faccessat, relative to the
// folder the walk reached, stands for each open or create that replaceFile would make.
ReplaceForecast PosixFileSystem::foreseeReplace(std::string_view name) {
  ReplaceForecast forecast;
  WalkedName found;
  forecast.outcome = walk_.walk(name, found);
  forecast.kind = kindOf(found);
  forecast.identity = forecastIdentity(name, found);
  if (!forecast.outcome.ok())
    return forecast;
  // Rewritten in place: opened for writing where it stands, or under /proc as the kernel
  // resolves it, and never created there.
  auto inPlace = [&found]() -> FileResult<> {
    if (FileResult<> access =
            mayAccess(found, found.base, W_OK, found.throughProc, FileStep::openInPlace);
        !access.ok())
      return access;
    // A socket opens for no one.
    if (S_ISSOCK(found.status.st_mode))
      return FileError{FileStep::openInPlace, ENXIO};
    return {};
  };
  switch (planOf(found)) {
    case WritePlan::toStream:
      break;
    case WritePlan::inPlace:
      forecast.outcome = inPlace();
      break;
    case WritePlan::create:
      forecast.outcome = mayAccess(found, ".", W_OK | X_OK, true, FileStep::createTemporary);
      break;
    case WritePlan::replace:
      foreseeRegularFile(found, forecast);
      break;
  }
  return forecast;
}

void PosixFileSystem::foreseeRegularFile(const WalkedName& found, ReplaceForecast& forecast) {
  // Opened as replaceRegularFile opens it, so that no FIFO put in its place meanwhile can block.
  int descriptor = replacedFiles_.open(found.folder->descriptor, found.base, kOldFileFlags);
  struct stat opened {};
  if (descriptor >= 0 && (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) ||
                          identityOf(opened) != identityOf(found.status))) {
    ::close(descriptor);
    descriptor = -1;
    errno = EAGAIN;  // it changed while it was looked at
  }
  if (descriptor < 0)
    forecast.bytes = FileError{FileStep::open, errno};
  const FileResult<> folder = mayAccess(found, ".", W_OK | X_OK, true, FileStep::createTemporary);
  const FileResult<> file = mayAccess(found, found.base, W_OK, false, FileStep::openInPlace);
  bool inPlace = rewrittenWhereItStands(found.status, descriptor >= 0) ||
                 (!folder.ok() && closedToNewFiles(folder.error().code)) ||
                 !metadata_.canKeep(descriptor, found.status, *found.folder);
  // Leaving the file as it is sets its time, which only its owner may do.
  forecast.keptWhenSame = descriptor >= 0 &&
                          (found.status.st_uid == ::geteuid() || ::geteuid() == 0) &&
                          (file.ok() || file.error().code != EROFS);
  forecast.outcome = inPlace ? file : folder;
  if (descriptor >= 0)
    forecast.bytes = std::unique_ptr<ReadableFile>(std::make_unique<DescriptorFile>(
        descriptor, static_cast<std::uint64_t>(opened.st_size), kCalls));
}

FileResult<> PosixFileSystem::createFile(const WalkedName& found, ByteSource& source) {
  FileResult<bool> unseen = createUnseen(found, source);
  if (!unseen.ok())
    return unseen.error();
  if (unseen.value())
    return {};
  FileResult<bool> replaced = replaceThroughTemporary(found, -1, source);
  if (!replaced.ok())
    return replaced.error();
  return {};
}

FileResult<> PosixFileSystem::replaceRegularFile(const WalkedName& found, ByteSource& source) {
  int held = replacedFiles_.open(found.folder->descriptor, found.base, kOldFileFlags);
  if (held >= 0 && keepIfUnchanged(found, source, held))
    return {};
  FileResult<> outcome;
  bool inPlace = rewrittenWhereItStands(found.status, held >= 0);
  if (!inPlace) {
    FileResult<bool> replaced = replaceThroughTemporary(found, held, source);
    inPlace = replaced.ok() && !replaced.value();
    if (!replaced.ok())
      outcome = replaced.error();
  }
  if (inPlace)
    outcome = rewriteInPlace(found, source);
  if (held >= 0)
    replacedFiles_.close(held);
  return outcome;
}

FileResult<int> PosixFileSystem::createTemporary(const WalkedName& found, mode_t mode,
                                                 char (&temporary)[kTemporaryNameBytes]) {
  const int folder = found.folder->descriptor;
  return createUnderTemporaryName(temporary, sizeof temporary, 0, processId_, counter_,
                                  [this, folder, mode](const char* name) -> FileResult<int> {
                                    noteTemporaryFile(folder, name);
                                    int descriptor = replacedFiles_.open(
                                        folder, name, O_WRONLY | O_CREAT | O_EXCL, mode);
                                    if (descriptor >= 0)
                                      return descriptor;
                                    const int error = errno;
                                    forgetTemporaryFile();
                                    return FileError{FileStep::createTemporary, error};
                                  });
}

FileResult<bool> PosixFileSystem::replaceThroughTemporary(const WalkedName& found, int old,
                                                          ByteSource& source) {
  const bool exists = old >= 0;
  const int folder = found.folder->descriptor;
  char temporary[kTemporaryNameBytes];
  FileResult<int> created =
      createTemporary(found, exists ? MetadataCopy::creationMode(found.status) : 0666, temporary);
  if (!created.ok()) {
    // A folder closed to new files may still hold a file that can be written.
    if (exists && closedToNewFiles(created.error().code))
      return false;
    return created.error();
  }
  const int descriptor = created.value();
  if (exists && !metadata_.copy(old, descriptor, found.status, *found.folder)) {
    ::close(descriptor);
    ::unlinkat(folder, temporary, 0);
    forgetTemporaryFile();
    return false;
  }
  FileResult<> outcome = writeAll(descriptor, source, false, false, kCalls);
  if (outcome.ok())
    sweepOnce(*found.folder, descriptor);
  outcome = closeWritten(descriptor, outcome, false, kCalls);
  if (outcome.ok() && ::renameat(folder, temporary, folder, found.base) != 0)
    outcome = FileError{FileStep::rename, errno};
  if (!outcome.ok())
    ::unlinkat(folder, temporary, 0);
  forgetTemporaryFile();
  if (!outcome.ok())
    return outcome.error();
  return true;
}

FileResult<> PosixFileSystem::rewriteInPlace(const WalkedName& found, ByteSource& source) {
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
  FileResult<> outcome;
  if (::fstat(descriptor, &opened) != 0)
    outcome = FileError{FileStep::openInPlace, errno};
  const bool regular = S_ISREG(opened.st_mode);
  if (outcome.ok())
    outcome = rewriteOpened(descriptor, regular, source, kCalls);
  if (outcome.ok() && regular)
    sweepOnce(*found.folder, descriptor);
  return closeWritten(descriptor, outcome, true, kCalls);
}

// The stream is written as it stands, after whatever the run printed before: no truncation,
// no rename, nothing opened.
FileResult<> PosixFileSystem::writeToStream(const WalkedName& found, ByteSource& source) {
  // The walk matched the name to the stream by its file, so its status is the stream's.
  const bool regular = S_ISREG(found.status.st_mode);
  return writeAll(found.stream, source, !regular, true, kCalls);
}

bool PosixFileSystem::keepIfUnchanged(const WalkedName& found, ByteSource& source, int held) {
  const bool same =
      comparison_.holds(held, static_cast<std::uint64_t>(found.status.st_size), source, kCalls);
  const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  if (!same || ::futimens(held, times) != 0)
    return false;
  sweepOnce(*found.folder, held);
  ::close(held);
  return true;
}

FileResult<bool> PosixFileSystem::createUnseen(const WalkedName& found, ByteSource& source) {
#if defined(__linux__) && defined(O_TMPFILE)
  const int folder = found.folder->descriptor;
  int descriptor = unnamedFiles_.take(folder, identityOf(found.folder->status));
  if (descriptor < 0)
    descriptor = replacedFiles_.open(folder, ".", O_TMPFILE | O_WRONLY, 0666);
  if (descriptor < 0)
    return false;
  if (FileResult<> written = writeAll(descriptor, source, false, false, kCalls); !written.ok()) {
    ::close(descriptor);
    return written.error();
  }
  sweepOnce(*found.folder, descriptor);
  // The file gets its name only now; /proc names the open file for linkat.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
  bool linked = ::linkat(AT_FDCWD, self, folder, found.base, AT_SYMLINK_FOLLOW) == 0;
  if (::close(descriptor) != 0 && linked) {
    const int error = errno;
    ::unlinkat(folder, found.base, 0);
    return FileError{FileStep::close, error};
  }
  // A name taken meanwhile by another run, or no /proc: a temporary file and a rename do it.
  if (!linked)
    source.rewind();
  return linked;
#else
  (void)found;
  (void)source;
  return false;
#endif
}

void PosixFileSystem::sweepOnce(const WalkedFolder& folder, int descriptor) {
  if (folder.onProc || !swept_.first(folder.status))
    return;
  staleTemporaries_.sweep(folder.descriptor, descriptor, replacedFiles_);
}

}  // namespace

std::unique_ptr<FileSystem> makeSystemFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace ostrel
