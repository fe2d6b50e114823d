#include <cstdio>
#include <new>

#include "driver/local_clock.h"
#include "driver/run.h"
#include "driver/standard_streams.h"
#include "files/file_system.h"

int main(int argc, char**) {
  ostrel::keepRunningOnSignals();
  ostrel::removeTemporaryFileOnSignals();
  ostrel::StandardStreamSink messages(stdout);
  ostrel::StandardStreamSink reasons(stderr);
  ostrel::Console console(messages, reasons);
  try {
    std::unique_ptr<ostrel::FileSystem> files = ostrel::makeSystemFileSystem();
    return ostrel::runOstrel(argc - 1, ostrel::readLocalClock, *files, console);
  } catch (const std::bad_alloc&) {
    // The collections report their own shortage; this catches the rest, such as a message
    // while the control files are read. The writer allocates nothing once it has begun.
    console.message(ostrel::kOutOfMemoryMessage);
    return ostrel::kOutOfMemoryStatus;
  }
}
