#pragma once

namespace ostrel {

/// Tells the handler of SIGTERM, SIGINT and SIGHUP that the temporary file `name` (at most 63
/// bytes) in the folder `folder` (a descriptor, or AT_FDCWD) is being written; from then until
/// forgetTemporaryFile() such a signal removes it before it ends the process.
void noteTemporaryFile(int folder, const char* name);
void forgetTemporaryFile();

}  // namespace ostrel
