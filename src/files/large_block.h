#pragma once

#include <cstddef>
#include <memory>

namespace ostrel {

/// Frees a LargeBlock.
struct LargeBlockFree {
  void operator()(char* block) const;
};

/// kLargeBlockBytes of memory, aligned to them, which the system is asked to back with huge
/// pages where it can: a run that collects tens of megabytes of text then takes one page fault
/// for each block instead of 512.
using LargeBlock = std::unique_ptr<char[], LargeBlockFree>;
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

/// A new block, its bytes unset; null when memory ran out.
LargeBlock allocateLargeBlock();

}  // namespace ostrel
