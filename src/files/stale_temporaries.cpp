#include "files/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>

#include "files/temporary_name.h"

namespace ostrel {
namespace {

constexpr time_t kStaleSeconds = 60 * 60;

// Whether no process of that id runs. A file of this process's id is an earlier process's:
// this run leaves its own temporary file only when it is killed.
bool hasEnded(std::uint64_t process) {
  if (process == 0 || process > static_cast<std::uint64_t>(INT_MAX))
    return false;  // no process id: kill would mean a group of processes
  const pid_t id = static_cast<pid_t>(process);
  return id == ::getpid() || (::kill(id, 0) != 0 && errno == ESRCH);
}

// Reads through the folder open as `descriptor`, which it closes.
void removeFrom(int descriptor, time_t now) {
  DIR* entries = ::fdopendir(descriptor);
  if (entries == nullptr) {
    ::close(descriptor);
    return;
  }
  while (const struct dirent* entry = ::readdir(entries)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
      continue;
    std::optional<std::uint64_t> process = processOfTemporaryName(entry->d_name);
    struct stat status {};
    if (!process || ::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || status.st_mtime >= now - kStaleSeconds || !hasEnded(*process))
      continue;
    ::unlinkat(descriptor, entry->d_name, 0);
  }
  ::closedir(entries);
}

}  // namespace

StaleTemporaries::~StaleTemporaries() {
  if (sweeping_.joinable())
    sweeping_.join();
}

void StaleTemporaries::sweep(int folder, int written, DeferredClose& descriptors) {
  // Both times are read by the same call, so that a tool that shifts the times of one call
  // (libfaketime shifts those fstat gives, not fstatat's) cannot make the file this run is
  // writing look an hour old.
  struct stat now {};
#ifdef AT_EMPTY_PATH
  if (::fstatat(written, "", &now, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0)
    return;
#else
  if (::fstat(written, &now) != 0)
    return;
#endif
  // A descriptor of its own: the walk may close its one before the sweep is done.
  int descriptor = descriptors.open(folder, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK);
  if (descriptor < 0)
    return;
  if (sweeping_.joinable())
    sweeping_.join();
  try {
    sweeping_ = std::thread(removeFrom, descriptor, now.st_mtime);
  } catch (const std::exception&) {
    removeFrom(descriptor, now.st_mtime);  // no thread to be had: at once
  }
}

}  // namespace ostrel
