/*
 * Hands the command line, the clock, folder access and the real file system to runPreview, and
 * turns exhausted memory into a message and an exit status.
 */
#include <new>
#include <string_view>
#include <vector>

#include "driver/local_clock.h"
#include "driver/run.h"
#include "driver/standard_streams.h"
#include "preview/preview_program.h"
#include "preview/standard_output.h"

int main(int argc, char** argv) {
  ostrel::keepRunningOnSignals();
  ostrel::StandardPreviewOutput output;
  try {
    // Skips the program name; with argc 0 the range is empty.
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::unique_ptr<ostrel::FileSystem> files = ostrel::makeSystemFileSystem();
    return ostrel::runPreview(arguments,
                              {ostrel::readLocalClock, ostrel::enterFolder, *files, output});
  } catch (const std::bad_alloc&) {
    output.complain("ostrel-preview: out of memory");
    return ostrel::kOutOfMemoryStatus;
  }
}
