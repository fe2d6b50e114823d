#pragma once

#include <ctime>

#include "files/deferred_close.h"

namespace ostrel {

/// Removes from `folder` (a descriptor, or AT_FDCWD) the temporary files that runs killed while
/// they wrote left behind: names of the temporary-file pattern, regular files modified more than
/// an hour before `now`, whose process no longer runs. `now` is the modification time of a file
/// just written there, the file system's own clock, so that no clock is read.
void removeStaleTemporaries(int folder, const struct timespec& now, DeferredClose& descriptors);

}  // namespace ostrel
