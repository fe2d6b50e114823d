// The file system of Linux and other POSIX systems. Each output file is written to a
// temporary file in its own folder and renamed over its name, so that a reader, a killed run
// or a full disk never leaves it empty or cut short.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/deferred_close.h"
#include "files/file_system.h"

namespace ostrel {
namespace {

constexpr int kMostLinksFollowed = 40;
constexpr int kMostTemporaryNames = 100;
constexpr std::size_t kCompareBytes = std::size_t{64} << 10;

// A path in a buffer of its own: no allocation while files are replaced.
struct Path {
  char bytes[PATH_MAX];
  std::size_t length = 0;

  bool assign(std::string_view text) {
    if (text.size() >= sizeof bytes)
      return false;
    text.copy(bytes, text.size());
    length = text.size();
    bytes[length] = '\0';
    return true;
  }
  // The folder part, up to and including the last "/"; empty for a name in this folder.
  std::string_view folder() const {
    std::string_view text(bytes, length);
    std::size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : text.substr(0, slash + 1);
  }
  std::string_view base() const { return std::string_view(bytes, length).substr(folder().size()); }
};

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

// Writes every byte of `source`; the errno value of a failure, or 0.
int writeAll(int descriptor, ByteSource& source) {
  for (std::string_view piece = source.next(); !piece.empty(); piece = source.next()) {
    while (!piece.empty()) {
      ssize_t written = ::write(descriptor, piece.data(), piece.size());
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0)
        return written < 0 ? errno : ENOSPC;
      piece.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  return 0;
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int descriptor;
  do {
    descriptor = ::open(path, flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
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

// A file the run reads: where it is, or, while it does not exist, the folder and name it
// would be created under.
struct GuardedFile {
  bool exists;
  dev_t device;
  ino_t node;
  std::string folder;  // as written, with its trailing "/", or empty
  std::string base;
};

// What foreseeReplace tells from the name resolved and looked at (lstat), kept apart from the
// resolving so that it reads the same over any way of walking the name. It mirrors the steps
// of replaceFile without taking any of them: access() stands for each open or create.
struct ForeseenWriter {
  uid_t user;
  gid_t group;

  // 0 when the process may create and rename files in the folder of `path`, else the errno.
  static int folderClosed(const Path& path) {
    Path folder;
    folder.assign(path.folder().empty() ? std::string_view(".") : path.folder());
    return ::faccessat(AT_FDCWD, folder.bytes, W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
  }
  static int notWritable(const Path& path) {
    return ::faccessat(AT_FDCWD, path.bytes, W_OK, AT_EACCESS) == 0 ? 0 : errno;
  }

  bool inGroup(gid_t wanted) const {
    if (wanted == group)
      return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    return std::find(groups.begin(), groups.end(), wanted) != groups.end();
  }

  // Whether a temporary file made in the folder could take the owner and group of the file,
  // as matchFile gives them.
  bool ownerKept(const Path& path, const struct stat& status) const {
    if (user == 0)
      return true;
    if (status.st_uid != user)
      return false;
    Path folder;
    folder.assign(path.folder().empty() ? std::string_view(".") : path.folder());
    struct stat folderStatus {};
    bool groupGiven = ::stat(folder.bytes, &folderStatus) == 0 &&
                      (folderStatus.st_mode & S_ISGID) != 0 && folderStatus.st_gid == status.st_gid;
    return groupGiven || inGroup(status.st_gid);
  }

  // The bytes of the regular file `status` describes, opened so that no FIFO put in its place
  // meanwhile can block.
  static void openBytes(const Path& path, const struct stat& status, ReplaceForecast& forecast) {
    int descriptor = openRetrying(path.bytes, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (descriptor < 0) {
      forecast.readError = errno;
      return;
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
      ::close(descriptor);
      forecast.readError = EAGAIN;  // it changed while it was looked at
      return;
    }
    forecast.bytes =
        std::make_unique<PosixReadableFile>(descriptor, static_cast<std::uint64_t>(opened.st_size));
  }

  void regularFile(const Path& path, const struct stat& status, ReplaceForecast& forecast) const {
    openBytes(path, status, forecast);
    // Leaving the file as it is sets its time, which only its owner may do.
    forecast.keptWhenSame =
        forecast.bytes && (user == 0 || status.st_uid == user) && notWritable(path) != EROFS;
    bool inPlace = status.st_nlink > 1 || folderClosed(path) != 0 || !ownerKept(path, status);
    if (inPlace) {
      if (int error = notWritable(path))
        forecast.failure = FileError{FileStep::openInPlace, error, true};
    }
  }

  static OutputKind kindOf(const struct stat& status, bool exists) {
    if (!exists)
      return OutputKind::absent;
    if (S_ISREG(status.st_mode))
      return OutputKind::regularFile;
    return S_ISFIFO(status.st_mode) ? OutputKind::fifo : OutputKind::otherFile;
  }

  void foresee(const Path& path, const struct stat& status, bool exists,
               ReplaceForecast& forecast) const {
    forecast.kind = kindOf(status, exists);
    if (!exists) {
      if (int error = folderClosed(path))
        forecast.failure = FileError{FileStep::createTemporary, error};
      return;
    }
    if (S_ISREG(status.st_mode)) {
      regularFile(path, status, forecast);
      return;
    }
    // Written in place: a folder cannot be opened so, nor a socket once it may be written.
    int error = S_ISDIR(status.st_mode) ? EISDIR : notWritable(path);
    if (error == 0 && S_ISSOCK(status.st_mode))
      error = ENXIO;
    if (error != 0)
      forecast.failure = FileError{FileStep::openInPlace, error, true};
  }

  // The file's device and inode, or for a file yet to be made those of its folder and its name.
  static std::string identity(const Path& path, const struct stat& status, bool exists) {
    if (exists)
      return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    Path folder;
    folder.assign(path.folder().empty() ? std::string_view(".") : path.folder());
    struct stat folderStatus {};
    if (::stat(folder.bytes, &folderStatus) != 0)
      return std::string(path.bytes, path.length);
    return std::to_string(folderStatus.st_dev) + ":" + std::to_string(folderStatus.st_ino) + "/" +
           std::string(path.base());
  }
};

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem()
      : processId_(static_cast<long>(::getpid())), compareBuffer_(new char[kCompareBytes]) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    umask_ = mask;
    user_ = ::geteuid();
    group_ = ::getegid();
  }

  std::unique_ptr<ReadableFile> openForReading(const char* name, int& error) override;
  std::optional<FileError> replaceFile(std::string_view name, ByteSource& source) override;
  ReplaceForecast foreseeReplace(std::string_view name) override;
  void guard(const char* name) override;
  std::string currentFolder() const override;

 private:
  // The name with its symbolic links followed: where the bytes go. False with `error` set
  // when it cannot be worked out; `exists` tells whether `status` describes a file there.
  bool resolve(std::string_view name, Path& path, struct stat& status, bool& exists, int& error);
  bool isGuarded(const Path& path, const struct stat& status, bool exists) const;
  int createTemporary(const Path& path, mode_t mode, Path& temporary);
  // Gives the temporary file the permission bits and owner of the file it replaces; false
  // when the owner cannot be kept, and the file must be rewritten in place instead.
  bool matchFile(int descriptor, const struct stat& status);
  std::optional<FileError> replaceThroughTemporary(const Path& path, const struct stat& status,
                                                   bool exists, ByteSource& source, bool& inPlace);
  std::optional<FileError> rewriteInPlace(const Path& path, ByteSource& source);
  // Through a temporary file, or in place where a rename would change what the name is.
  std::optional<FileError> replaceExisting(const Path& path, const struct stat& status, bool exists,
                                           ByteSource& source);
  // Leaves a file that holds the bytes already as it is, but for its modification time, as a
  // watcher of the file expects after a run. False when it must be written; `held` is then a
  // descriptor of it, or -1, whose closing may free its old blocks once it is replaced.
  bool keepIfUnchanged(const Path& path, const struct stat& status, ByteSource& source, int& held);
  // Creates a file under a name that is free, out of sight until its bytes are all there.
  // False, with nothing made, where the system cannot do it so.
  bool createUnseen(const Path& path, ByteSource& source, std::optional<FileError>& failure);

  long processId_;
  unsigned counter_ = 0;
  mode_t umask_;
  uid_t user_;
  gid_t group_;
  std::vector<GuardedFile> guarded_;
  // Made once, so that no file costs an allocation, and left unset: pages that no file needs
  // are never touched.
  std::unique_ptr<char[]> compareBuffer_;
  DeferredClose replacedFiles_;  // last, so that it is closed first
};

std::unique_ptr<ReadableFile> PosixFileSystem::openForReading(const char* name, int& error) {
  int descriptor = openRetrying(name, O_RDONLY);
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

void PosixFileSystem::guard(const char* name) {
  struct stat status {};
  Path path;
  bool exists = false;
  int error = 0;
  if (!resolve(name, path, status, exists, error))
    return;
  guarded_.push_back(
      {exists, status.st_dev, status.st_ino, std::string(path.folder()), std::string(path.base())});
}

std::string PosixFileSystem::currentFolder() const {
  char folder[PATH_MAX];
  return ::getcwd(folder, sizeof folder) != nullptr ? folder : "";
}

bool PosixFileSystem::resolve(std::string_view name, Path& path, struct stat& status, bool& exists,
                              int& error) {
  if (!path.assign(name)) {
    error = ENAMETOOLONG;
    return false;
  }
  for (int link = 0; link <= kMostLinksFollowed; ++link) {
    if (::lstat(path.bytes, &status) != 0) {
      exists = false;
      error = errno;
      return errno == ENOENT;
    }
    exists = true;
    if (!S_ISLNK(status.st_mode))
      return true;
    char target[PATH_MAX];
    ssize_t length = ::readlink(path.bytes, target, sizeof target);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
      error = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    // A relative target is relative to the folder of the link.
    std::string_view targetText(target, static_cast<std::size_t>(length));
    std::string_view folder = targetText.front() == '/' ? std::string_view() : path.folder();
    Path next;
    if (folder.size() + targetText.size() >= sizeof next.bytes) {
      error = ENAMETOOLONG;
      return false;
    }
    folder.copy(next.bytes, folder.size());
    targetText.copy(next.bytes + folder.size(), targetText.size());
    next.length = folder.size() + targetText.size();
    next.bytes[next.length] = '\0';
    path = next;
  }
  error = ELOOP;
  return false;
}

bool PosixFileSystem::isGuarded(const Path& path, const struct stat& status, bool exists) const {
  for (const GuardedFile& file : guarded_) {
    if (file.exists && exists && file.device == status.st_dev && file.node == status.st_ino)
      return true;
    if (file.exists || exists || file.base != path.base())
      continue;
    // Neither exists yet: the same name in the same folder, however the folder is spelt.
    Path ownFolder;
    ownFolder.assign(path.folder().empty() ? std::string_view(".") : path.folder());
    struct stat mine {
    }, theirs{};
    if (::stat(ownFolder.bytes, &mine) == 0 &&
        ::stat(file.folder.empty() ? "." : file.folder.c_str(), &theirs) == 0 &&
        mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino)
      return true;
  }
  return false;
}

int PosixFileSystem::createTemporary(const Path& path, mode_t mode, Path& temporary) {
  std::string_view folder = path.folder();
  for (int attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
    int length =
        std::snprintf(temporary.bytes, sizeof temporary.bytes, "%.*s.ostrel-%ld-%u.tmp",
                      static_cast<int>(folder.size()), folder.data(), processId_, counter_++);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof temporary.bytes) {
      errno = ENAMETOOLONG;
      return -1;
    }
    temporary.length = static_cast<std::size_t>(length);
    int descriptor = ::open(temporary.bytes, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor >= 0 || (errno != EEXIST && errno != EINTR))
      return descriptor;
  }
  errno = EEXIST;
  return -1;
}

bool PosixFileSystem::matchFile(int descriptor, const struct stat& status) {
  mode_t mode = status.st_mode & 07777;
  // open() gave the temporary file the mode less the umask; only a difference costs a call.
  if ((mode & ~umask_) != mode && ::fchmod(descriptor, mode) != 0)
    return false;
  if (status.st_uid == user_ && status.st_gid == group_)
    return true;
  struct stat created {};
  if (::fstat(descriptor, &created) != 0)
    return false;
  if (created.st_uid == status.st_uid && created.st_gid == status.st_gid)
    return true;
  return ::fchown(descriptor, status.st_uid, status.st_gid) == 0;
}

std::optional<FileError> PosixFileSystem::replaceThroughTemporary(const Path& path,
                                                                  const struct stat& status,
                                                                  bool exists, ByteSource& source,
                                                                  bool& inPlace) {
  Path temporary;
  int descriptor = createTemporary(path, exists ? (status.st_mode & 07777) : 0666, temporary);
  if (descriptor < 0) {
    int error = errno;
    // A folder closed to new files may still hold a file that can be written.
    inPlace = exists && (error == EACCES || error == EPERM || error == EROFS);
    return FileError{FileStep::createTemporary, error};
  }
  if (exists && !matchFile(descriptor, status)) {
    ::close(descriptor);
    ::unlink(temporary.bytes);
    inPlace = true;
    return std::nullopt;
  }
  std::optional<FileError> failure;
  if (int error = writeAll(descriptor, source))
    failure = FileError{FileStep::write, error};
  if (::close(descriptor) != 0 && !failure)
    failure = FileError{FileStep::close, errno};
  if (!failure && ::rename(temporary.bytes, path.bytes) != 0)
    failure = FileError{FileStep::rename, errno};
  if (failure)
    ::unlink(temporary.bytes);
  return failure;
}

std::optional<FileError> PosixFileSystem::rewriteInPlace(const Path& path, ByteSource& source) {
  int descriptor = openRetrying(path.bytes, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (descriptor < 0)
    return FileError{FileStep::openInPlace, errno, true};
  std::optional<FileError> failure;
  if (int error = writeAll(descriptor, source))
    failure = FileError{FileStep::write, error, true};
  if (::close(descriptor) != 0 && !failure)
    failure = FileError{FileStep::close, errno, true};
  return failure;
}

bool PosixFileSystem::keepIfUnchanged(const Path& path, const struct stat& status,
                                      ByteSource& source, int& held) {
  held = -1;
  if (!S_ISREG(status.st_mode))
    return false;
  int descriptor = openRetrying(path.bytes, O_RDONLY);
  if (descriptor < 0)
    return false;
  if (static_cast<std::uint64_t>(status.st_size) == source.size()) {
    bool same = holdsBytes(descriptor, source, compareBuffer_.get());
    source.rewind();
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (same && ::futimens(descriptor, times) == 0) {
      ::close(descriptor);
      return true;
    }
  }
  held = descriptor;
  return false;
}

bool PosixFileSystem::createUnseen(const Path& path, ByteSource& source,
                                   std::optional<FileError>& failure) {
#if defined(__linux__) && defined(O_TMPFILE)
  std::string_view folder = path.folder();
  Path folderPath;
  folderPath.assign(folder.empty() ? std::string_view(".") : folder);
  int descriptor = openRetrying(folderPath.bytes, O_TMPFILE | O_WRONLY, 0666);
  if (descriptor < 0)
    return false;
  if (int error = writeAll(descriptor, source)) {
    ::close(descriptor);
    failure = FileError{FileStep::write, error};
    return true;
  }
  // The file gets its name only now; /proc names the open file for linkat.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
  bool linked = ::linkat(AT_FDCWD, self, AT_FDCWD, path.bytes, AT_SYMLINK_FOLLOW) == 0;
  if (::close(descriptor) != 0 && linked) {
    failure = FileError{FileStep::close, errno};
    ::unlink(path.bytes);
  }
  // A name taken meanwhile by another run, or no /proc: a temporary file and a rename do it.
  if (!linked)
    source.rewind();
  return linked;
#else
  (void)path;
  (void)source;
  (void)failure;
  return false;
#endif
}

ReplaceForecast PosixFileSystem::foreseeReplace(std::string_view name) {
  ReplaceForecast forecast;
  Path path;
  struct stat status {};
  bool exists = false;
  int error = 0;
  if (!resolve(name, path, status, exists, error)) {
    forecast.failure = FileError{FileStep::inspect, error};
    forecast.identity = std::string(name);
    return forecast;
  }
  forecast.identity = ForeseenWriter::identity(path, status, exists);
  if (isGuarded(path, status, exists)) {
    forecast.kind = ForeseenWriter::kindOf(status, exists);
    forecast.failure = FileError{FileStep::guarded, 0};
    return forecast;
  }
  ForeseenWriter{user_, group_}.foresee(path, status, exists, forecast);
  return forecast;
}

std::optional<FileError> PosixFileSystem::replaceFile(std::string_view name, ByteSource& source) {
  Path path;
  struct stat status {};
  bool exists = false;
  int error = 0;
  if (!resolve(name, path, status, exists, error))
    return FileError{FileStep::inspect, error};
  if (isGuarded(path, status, exists))
    return FileError{FileStep::guarded, 0};
  if (!exists) {
    std::optional<FileError> failure;
    if (createUnseen(path, source, failure))
      return failure;
  }
  int held = -1;
  if (exists && keepIfUnchanged(path, status, source, held))
    return std::nullopt;
  std::optional<FileError> failure = replaceExisting(path, status, exists, source);
  if (held >= 0)
    replacedFiles_.close(held);
  return failure;
}

std::optional<FileError> PosixFileSystem::replaceExisting(const Path& path,
                                                          const struct stat& status, bool exists,
                                                          ByteSource& source) {
  // A rename would turn a device or a FIFO into a plain file, or part a hard link.
  bool inPlace = exists && (!S_ISREG(status.st_mode) || status.st_nlink > 1);
  if (!inPlace) {
    std::optional<FileError> failure =
        replaceThroughTemporary(path, status, exists, source, inPlace);
    if (!inPlace)
      return failure;
  }
  return rewriteInPlace(path, source);
}

}  // namespace

const char* systemReason(int code) {
  return std::strerror(code);
}

std::unique_ptr<FileSystem> makeSystemFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace ostrel
