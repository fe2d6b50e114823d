#pragma once

#include <cstddef>

namespace ostrel {

/// The room for a temporary file's name and its ending zero byte that the handler keeps.
constexpr std::size_t kTemporaryNameBytes = 64;

/// Tells the handler of SIGTERM, SIGINT and SIGHUP that the temporary file `name` (shorter than
/// kTemporaryNameBytes) in the folder `folder` (a descriptor, or AT_FDCWD) is being written; from
/// then until forgetTemporaryFile() such a signal removes it before it ends the process.
void noteTemporaryFile(int folder, const char* name);
void forgetTemporaryFile();

}  // namespace ostrel
