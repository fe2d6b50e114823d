#pragma once

#include "output/message_sink.h"
#include "output/output_collections.h"

namespace ostrel {

/// Rewrites every registered file with its lines, CR LF after each, files in byte order of their
/// names and lines in the order they were added. Each file that cannot be written is reported as
/// "Error: Can't write to NAME." and the others are still written. False, with no file touched,
/// when there is no memory to plan the writing.
bool writeOutputFiles(const OutputCollections& output, MessageSink& messages);

}  // namespace ostrel
