#include "driver/processors.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <sys/resource.h>
#endif

namespace ostrel {
namespace {

constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;

#if defined(RLIMIT_AS)
// What a run on one thread may take for `bytes` of control files: the bound the benchmarks hold
// its peak to.
std::uint64_t oneThreadNeed(std::uint64_t bytes) {
  return 2 * bytes + 16 * kMebibyte;
}

// What one more thread may take of the address space: the heap the C library reserves for it
// (64 MiB on 64-bit systems, however little of it is used), its stack, and the chunks it holds.
std::uint64_t threadNeed() {
  const std::uint64_t heap = sizeof(void*) == 8 ? 64 * kMebibyte : kMebibyte;
  std::uint64_t stack = 32 * kMebibyte;  // where the stack is unlimited, more than is given
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    stack = std::min<std::uint64_t>(limit.rlim_cur, stack);
  return heap + stack + 8 * kMebibyte;
}

// The address space that can still be taken, to a mebibyte: the largest block that can be
// reserved (inaccessible, so that nothing is touched) and given back at once.
std::uint64_t freeAddressSpace(std::uint64_t limit) {
  std::uint64_t free = 0;  // known to be reservable
  std::uint64_t over = limit / kMebibyte + 1;
  while (over - free > 1) {
    const std::uint64_t middle = free + (over - free) / 2;
    void* block = ::mmap(nullptr, middle * kMebibyte, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) {
      over = middle;
      continue;
    }
    ::munmap(block, middle * kMebibyte);
    free = middle;
  }
  return free * kMebibyte;
}
#endif

}  // namespace

unsigned usableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1;
  }
#elif defined(_WIN32)
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1)
      ++count;
    return count;
  }
#endif
  unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

unsigned threadsWithinAddressSpace(unsigned wanted, std::uint64_t bytesToHandle) {
#if defined(RLIMIT_AS)
  struct rlimit limit {};
  if (wanted == 0 || ::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return wanted;
  const std::uint64_t free = freeAddressSpace(limit.rlim_cur);
  const std::uint64_t need = oneThreadNeed(bytesToHandle);
  if (free <= need)
    return 0;
  return static_cast<unsigned>(std::min<std::uint64_t>(wanted, (free - need) / threadNeed()));
#else
  (void)bytesToHandle;
  return wanted;
#endif
}

}  // namespace ostrel
