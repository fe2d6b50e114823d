#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::bench {

/// W1: 200,000 countdown and 200,000 period lines of typical shape for 1,000 files.
void writeTypicalAtScale(const std::filesystem::path& folder);
/// Lines of the W1 kind for `files` files (at most 10,000), until each control file holds at
/// least `bytesPerFile` bytes.
void writeLargeTypical(const std::filesystem::path& folder, std::uintmax_t bytesPerFile,
                       std::uint32_t files);
/// W2: 20,000 countdown lines, each for its own file in the empty folder "out".
void writeOneFilePerEntry(const std::filesystem::path& folder);
/// W3: the two control files of `examples` as they are.
void copyExamples(const std::filesystem::path& examples, const std::filesystem::path& folder);

/// Lines of the kinds W1 holds, without line ends, comments or refused lines, for 1,000 files.
std::vector<std::string> typicalCountdownLines(int count);
std::vector<std::string> typicalPeriodLines(int count);

/// The bytes of both control files in `folder`.
std::uintmax_t controlFileBytes(const std::filesystem::path& folder);

}  // namespace ostrel::bench
