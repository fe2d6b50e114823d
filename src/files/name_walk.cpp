#include "files/name_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace ostrel {
namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel
constexpr long kProcMagic = 0x9fa0;     // PROC_SUPER_MAGIC: the file system of /proc
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK;

// Whether the folder open as `descriptor` (AT_FDCWD: the current one) is in /proc.
bool isOnProc(int descriptor) {
#ifdef __linux__
  struct statfs system {};
  int result = descriptor == AT_FDCWD ? ::statfs(".", &system) : ::fstatfs(descriptor, &system);
  return result == 0 && static_cast<long>(system.f_type) == kProcMagic;
#else
  (void)descriptor;
  return false;
#endif
}

FileError folderFailure(int code) {
  return FileError{FileStep::reachFolder, code};
}

}  // namespace

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

WalkedFolder::~WalkedFolder() {
  if (descriptor >= 0)
    ::close(descriptor);
}

WalkedFolder::WalkedFolder(WalkedFolder&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)),
      status(other.status),
      onProc(other.onProc),
      givesAcl(other.givesAcl) {}

WalkedFolder& WalkedFolder::operator=(WalkedFolder&& other) noexcept {
  if (this != &other) {
    if (descriptor >= 0)
      ::close(descriptor);
    descriptor = std::exchange(other.descriptor, -1);
    status = other.status;
    onProc = other.onProc;
    givesAcl = other.givesAcl;
  }
  return *this;
}

bool WalkedFolder::shared() const {
  return (status.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

NameWalk::NameWalk(DeferredClose& descriptors)
    // The kernel judges by the file-system user id, which is the effective one in a program
    // that never sets it apart.
    : descriptors_(descriptors), user_(::geteuid()) {
  for (int stream = 0; stream < 2; ++stream)
    streamOpen_[stream] = ::fstat(stream + 1, &streams_[stream]) == 0;
}

const WalkedFolder* NameWalk::currentFolder() {
  if (!currentKnown_) {
    current_.descriptor = AT_FDCWD;
    if (::stat(".", &current_.status) != 0)
      return nullptr;
    current_.onProc = isOnProc(AT_FDCWD);
    currentKnown_ = true;
  }
  return &current_;
}

bool NameWalk::openFolder(int from, const char* name, WalkedFolder& folder, bool follow) {
  folder = WalkedFolder();
  folder.descriptor = descriptors_.open(from, name, kFolderFlags & ~(follow ? O_NOFOLLOW : 0));
#ifdef O_PATH
  // A folder that may be searched but not read is still a way to the file.
  if (folder.descriptor < 0 && errno == EACCES)
    folder.descriptor =
        descriptors_.open(from, name, O_PATH | O_DIRECTORY | (follow ? 0 : O_NOFOLLOW));
#endif
  if (folder.descriptor < 0 || ::fstat(folder.descriptor, &folder.status) != 0)
    return false;
  folder.onProc = isOnProc(folder.descriptor);
  return true;
}

FileResult<> NameWalk::startAt(std::string_view name, std::string_view key, std::size_t baseStart,
                               Cursor& cursor) {
  // A name with no folder in it starts from the current folder, whatever was kept.
  if (!key.empty() && keptValid_ && std::string_view(keptKey_, keptKeyLength_) == key) {
    cursor.at = &kept_;
    start_ = baseStart;
    return {};
  }
  if (key.empty() || name.front() != '/') {
    cursor.at = currentFolder();
    return cursor.at ? FileResult<>() : folderFailure(errno);
  }
  WalkedFolder root;
  if (!openRoot(root))
    return folderFailure(errno);
  cursor.moveTo(std::move(root));
  return {};
}

bool NameWalk::openRoot(WalkedFolder& root) {
#ifdef __linux__
  // The kernel's own link to the process's root: an emulator that maps absolute names into a
  // tree of its own (qemu-user's -L) maps "/" too, but not what /proc names.
  if (openFolder(AT_FDCWD, "/proc/self/root", root, true))
    return true;
#endif
  return openFolder(AT_FDCWD, "/", root);
}

void NameWalk::keep(Cursor& cursor, std::string_view key) {
  if (cursor.at != &cursor.owned || key.size() >= sizeof keptKey_)
    return;
  kept_ = std::move(cursor.owned);
  key.copy(keptKey_, key.size());
  keptKeyLength_ = key.size();
  keptValid_ = true;
  cursor.at = &kept_;
}

void NameWalk::settle(Cursor& cursor, WalkedName& found) {
  if (cursor.at == &cursor.owned) {
    transient_ = std::move(cursor.owned);
    cursor.at = &transient_;
  }
  found.folder = cursor.at;
}

void NameWalk::load(std::string_view name) {
  end_ = kPendingBytes - 1;
  pending_[end_] = '\0';
  start_ = end_ - name.size();
  name.copy(pending_ + start_, name.size());
}

std::size_t NameWalk::partEnd() const {
  std::size_t end = start_;
  while (end < end_ && pending_[end] != '/')
    ++end;
  return end;
}

FileResult<> NameWalk::walk(std::string_view name, WalkedName& found) {
  transient_ = WalkedFolder();
  found = WalkedName();
  if (name.size() >= kPendingBytes / 2)
    return FileError{FileStep::inspect, ENAMETOOLONG};
  load(name);
  const std::string_view key = name.substr(0, name.rfind('/') + 1);
  const std::size_t baseStart = end_ - (name.size() - key.size());
  Cursor cursor;
  if (FileResult<> step = startAt(name, key, baseStart, cursor); !step.ok())
    return step;
  bool reachedBase = false;
  int links = 0;
  for (;;) {
    while (pending_[start_] == '/')
      ++start_;
    if (start_ == baseStart && !reachedBase) {
      reachedBase = true;
      keep(cursor, key);
    }
    if (start_ == end_)
      return FileError{FileStep::openInPlace, EISDIR};  // the name ends at a folder
    if (cursor.at->onProc) {
      settle(cursor, found);
      return judgeThroughProc(*found.folder, found);
    }
    const std::size_t end = partEnd();
    const std::string_view part(pending_ + start_, end - start_);
    if (part == ".") {
      start_ = end;
      continue;
    }
    if (end < end_ || part == "..") {
      if (FileResult<> step = stepInto(cursor, end, links); !step.ok())
        return step;
      continue;
    }
    bool followed = false;
    FileResult<> last = reachLast(cursor, end, links, found, followed);
    if (!followed || !last.ok())
      return last;
  }
}

FileResult<> NameWalk::reachLast(Cursor& cursor, std::size_t end, int& links, WalkedName& found,
                                 bool& followed) {
  struct stat status {};
  if (::fstatat(cursor.at->descriptor, pending_ + start_, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT)
      return FileError{FileStep::inspect, errno};
    settle(cursor, found);
    return judgeAbsent(*found.folder, pending_ + start_, found);
  }
  if (S_ISLNK(status.st_mode)) {
    followed = true;
    return followLink(cursor, end, status, links);
  }
  settle(cursor, found);
  return judge(*found.folder, pending_ + start_, status, found);
}

// Goes from the folder of `cursor` into the part of the name that ends before `end`, or follows
// it where it is a link.
FileResult<> NameWalk::stepInto(Cursor& cursor, std::size_t end, int& links) {
  const char separator = pending_[end];
  pending_[end] = '\0';
  WalkedFolder next;
  const bool opened = openFolder(cursor.at->descriptor, pending_ + start_, next);
  const int error = errno;
  struct stat status {};
  // Without following it, a link is no folder: O_NOFOLLOW gives ELOOP, or ENOTDIR.
  const bool link =
      !opened && (error == ELOOP || error == ENOTDIR) &&
      ::fstatat(cursor.at->descriptor, pending_ + start_, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(status.st_mode);
  pending_[end] = separator;
  if (opened) {
    cursor.moveTo(std::move(next));
    start_ = end;
    return {};
  }
  if (!link)
    return folderFailure(error);
  return followLink(cursor, end, status, links);
}

// Puts the target of the link that ends before `end` in place of it, where the rule lets the
// link be followed.
FileResult<> NameWalk::followLink(Cursor& cursor, std::size_t end, const struct stat& link,
                                  int& links) {
  const WalkedFolder& folder = *cursor.at;
  if (folder.shared() && link.st_uid != user_ && link.st_uid != folder.status.st_uid)
    return FileError{FileStep::linkRefused, EACCES};
  if (++links > kMostLinksFollowed)
    return FileError{FileStep::inspect, ELOOP};
  const char separator = pending_[end];
  pending_[end] = '\0';
  const ssize_t length =
      ::readlinkat(folder.descriptor, pending_ + start_, target_, sizeof target_);
  const int error = errno;
  pending_[end] = separator;
  if (length < 0)
    return FileError{FileStep::inspect, error};
  const std::size_t size = static_cast<std::size_t>(length);
  if (size == 0)
    return FileError{FileStep::inspect, ENOENT};
  if (size >= sizeof target_ || size > end)
    return FileError{FileStep::inspect, ENAMETOOLONG};
  start_ = end - size;
  std::memcpy(pending_ + start_, target_, size);
  if (target_[0] == '/') {
    WalkedFolder root;
    if (!openRoot(root))
      return folderFailure(errno);
    cursor.moveTo(std::move(root));
  }
  return {};
}

FileResult<> NameWalk::judge(const WalkedFolder& folder, const char* base,
                             const struct stat& status, WalkedName& found) const {
  found.base = base;
  found.status = status;
  if (S_ISDIR(status.st_mode))
    return FileError{FileStep::openInPlace, EISDIR};
  if (guarded_.holdsFile(identityOf(status)))
    return FileError{FileStep::guarded, 0};
  for (int stream = 0; stream < 2; ++stream) {
    if (streamOpen_[stream] && identityOf(streams_[stream]) == identityOf(status)) {
      found.kind = NameKind::ownStream;
      found.stream = stream + 1;
      return {};
    }
  }
  found.kind = S_ISREG(status.st_mode) ? NameKind::regularFile : NameKind::fifoOrDevice;
  // Written, such a file would hand the new text to whoever made it, or let them change it.
  const bool ruled = S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode);
  if (ruled && !found.throughProc && folder.shared() && status.st_uid != user_ &&
      status.st_uid != folder.status.st_uid)
    return FileError{FileStep::fileRefused, EACCES};
  return {};
}

FileResult<> NameWalk::judgeAbsent(const WalkedFolder& folder, const char* base,
                                   WalkedName& found) const {
  found.base = base;
  found.kind = NameKind::absent;
  if (guarded_.holdsAbsent(identityOf(folder.status), base))
    return FileError{FileStep::guarded, 0};
  return {};
}

// Under /proc the names are the kernel's: /proc/self/fd/1 is a link to whatever standard output
// is, a pipe too, which no text of a link could name. The kernel follows them itself.
FileResult<> NameWalk::judgeThroughProc(const WalkedFolder& folder, WalkedName& found) {
  found.throughProc = true;
  const char* rest = pending_ + start_;
  struct stat status {};
  if (::fstatat(folder.descriptor, rest, &status, 0) == 0)
    return judge(folder, rest, status, found);
  if (errno != ENOENT)
    return FileError{FileStep::inspect, errno};
  return judgeAbsent(folder, rest, found);
}

void NameWalk::guard(const char* name) {
  WalkedName found;
  if (!walk(name, found).ok() || !found.folder)
    return;
  if (found.kind == NameKind::absent)
    guarded_.addAbsent(identityOf(found.folder->status), found.base);
  else
    guarded_.addFile(identityOf(found.status));
}

}  // namespace ostrel
