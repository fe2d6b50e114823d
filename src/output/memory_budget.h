#pragma once

#include <atomic>
#include <cstddef>
#include <limits>
#include <new>

namespace ostrel {

/// The bytes the output collections of a run may take, together, from any thread. The program
/// leaves it unlimited; tests set a small one to run out of memory on purpose.
class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t limit = std::numeric_limits<std::size_t>::max())
      : limit_(limit) {}

  /// Books `bytes` if they fit; false once they would pass the limit.
  bool take(std::size_t bytes) {
    std::size_t used = used_.load(std::memory_order_relaxed);
    do {
      if (bytes > limit_ - used)
        return false;
    } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
  }
  void give(std::size_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> used_{0};
};

/// Runs `allocate`: false when the system had no memory for it. The one place where the
/// collections meet an allocation that fails, which ends here as a result, not an exception;
/// `allocate` must leave what it changes whole when it throws.
template <typename Allocate>
[[nodiscard]] bool allocated(Allocate&& allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

/// Makes room for `extra` more elements in `container` (a vector or string), doubling its
/// capacity when it is full. False when the budget or the system has no memory for it; the
/// container is then unchanged.
template <typename Container>
[[nodiscard]] bool makeRoom(Container& container, std::size_t extra, MemoryBudget& budget) {
  std::size_t needed = container.size() + extra;
  std::size_t capacity = container.capacity();
  if (needed <= capacity)
    return true;
  std::size_t grown = capacity * 2 > needed ? capacity * 2 : needed;
  if (grown < 16)
    grown = 16;
  std::size_t addedBytes = (grown - capacity) * sizeof(typename Container::value_type);
  if (!budget.take(addedBytes))
    return false;
  if (allocated([&container, grown] { container.reserve(grown); }))
    return true;
  budget.give(addedBytes);
  return false;
}

}  // namespace ostrel
