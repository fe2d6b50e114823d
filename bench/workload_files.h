#pragma once

#include <cstdint>
#include <filesystem>

namespace ostrel::bench {

/// W1: 200,000 countdown and 200,000 period lines of typical shape for 1,000 files.
void writeTypicalAtScale(const std::filesystem::path& folder);
/// W2: 20,000 countdown lines, each for its own file in the empty folder "out".
void writeOneFilePerEntry(const std::filesystem::path& folder);
/// W3: the two control files of `examples` as they are.
void copyExamples(const std::filesystem::path& examples, const std::filesystem::path& folder);

/// The bytes of both control files in `folder`.
std::uintmax_t controlFileBytes(const std::filesystem::path& folder);

}  // namespace ostrel::bench
