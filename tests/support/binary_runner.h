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

/// Runs the shipped ostrel binary in the current directory with `arguments` and returns the
/// exact bytes it wrote to standard output and standard error, and its exit status.
BinaryResult runShippedBinary(const std::vector<std::string>& arguments = {});

}  // namespace ostrel::testing
