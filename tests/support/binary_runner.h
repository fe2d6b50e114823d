#pragma once

#include <string>
#include <vector>

namespace ostrel::testing {

struct BinaryResult {
  std::string standardOutput;
  std::string standardError;
  int exitStatus;
};

/// Where the shipped ostrel binary is.
std::string shippedBinaryPath();

/// Where the shipped ostrel-preview binary is.
std::string previewBinaryPath();

/// Runs the shipped ostrel binary in the current directory with `arguments` and returns the
/// exact bytes it wrote to standard output and standard error, and its exit status.
BinaryResult runShippedBinary(const std::vector<std::string>& arguments = {});

/// The same for `binary`, started by the words of `launcher` when there are any (such as
/// "faketime" and a time).
BinaryResult runBinary(const std::string& binary, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& launcher = {});

}  // namespace ostrel::testing
