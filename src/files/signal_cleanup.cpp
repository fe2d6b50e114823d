// What SIGTERM, SIGINT and SIGHUP do during a run: remove the temporary file being written,
// then end the process as the signal would have, so that its parent sees the same status.
#include "files/signal_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "files/file_system.h"

namespace ostrel {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The one value the whole process shares. A signal handler can be handed nothing, yet it must
// know the temporary file that a signal would otherwise leave behind; so its folder and name
// are kept here, set before the file is created and cleared once it is renamed or removed.
// Only the handler reads them; the name is complete before `noted` says so.
struct NotedFile {
  char name[kTemporaryNameBytes];
  std::atomic<int> folder{AT_FDCWD};
  std::atomic<bool> noted{false};
};
NotedFile notedFile;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler reads them, so they must not take a lock");

// Only calls that are safe in a signal handler: the disposition is the default again
// (SA_RESETHAND), so the raised signal ends the process once the handler returns.
void removeNotedFileAndEnd(int signal) {
  if (notedFile.noted.load(std::memory_order_acquire))
    ::unlinkat(notedFile.folder.load(std::memory_order_relaxed), notedFile.name, 0);
  ::raise(signal);
}

}  // namespace

void noteTemporaryFile(int folder, const char* name) {
  std::size_t length = std::strlen(name);
  if (length >= kTemporaryNameBytes)
    return;
  notedFile.noted.store(false, std::memory_order_release);
  std::memcpy(notedFile.name, name, length + 1);
  notedFile.folder.store(folder, std::memory_order_relaxed);
  notedFile.noted.store(true, std::memory_order_release);
}

void forgetTemporaryFile() {
  notedFile.noted.store(false, std::memory_order_release);
}

void removeTemporaryFileOnSignals() {
  struct sigaction action {};
  action.sa_handler = removeNotedFileAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals)
    sigaddset(&action.sa_mask, signal);
  for (int signal : kEndingSignals) {
    struct sigaction before {};
    // A signal ignored by whoever started the run (nohup, for SIGHUP) stays ignored.
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
      continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace ostrel
