#include "files/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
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

}  // namespace

void removeStaleTemporaries(int folder, const struct timespec& now, DeferredClose& descriptors) {
  int descriptor = descriptors.open(folder, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK);
  if (descriptor < 0)
    return;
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
        !S_ISREG(status.st_mode) || status.st_mtime >= now.tv_sec - kStaleSeconds ||
        !hasEnded(*process))
      continue;
    ::unlinkat(descriptor, entry->d_name, 0);
  }
  ::closedir(entries);
}

}  // namespace ostrel
