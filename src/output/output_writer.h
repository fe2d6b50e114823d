#pragma once

#include "files/file_system.h"
#include "output/console.h"
#include "output/output_collections.h"

namespace ostrel {

/// What writing the output files came to.
enum class WriteOutcome {
  allWritten,
  someFailed,   // each one reported; the others were written
  outOfMemory,  // no memory to plan the writing: no file was touched
};

/// Replaces every registered file with its lines, CR LF after each, files in byte order of
/// their names and lines in the order they were added, one file finished before the next
/// begins. Each file that cannot be written is reported as "Error: Can't write to NAME.", with
/// the reason on the console's second stream, and the others are still written.
WriteOutcome writeOutputFiles(const OutputCollections& output, FileSystem& files, Console& console);

}  // namespace ostrel
