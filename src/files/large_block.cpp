#include "files/large_block.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ostrel {

void LargeBlockFree::operator()(char* block) const {
  ::operator delete[](block, std::align_val_t{kLargeBlockBytes});
}

LargeBlock allocateLargeBlock() {
  void* block =
      ::operator new[](kLargeBlockBytes, std::align_val_t{kLargeBlockBytes}, std::nothrow);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only advice: where huge pages are off or none is free, the block has small pages.
  if (block != nullptr)
    ::madvise(block, kLargeBlockBytes, MADV_HUGEPAGE);
#endif
  return LargeBlock(static_cast<char*>(block));
}

}  // namespace ostrel
