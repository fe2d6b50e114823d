/*
 * Gives a test its own working directory and reads or writes whole files as raw bytes. The current
 * directory belongs to the whole process, so overlapping TemporaryDirectory objects must end in
 * reverse order of creation.
 */
#include "support/temporary_directory.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ostrel::testing {

TemporaryDirectory::TemporaryDirectory()
    : TemporaryDirectory(std::filesystem::temp_directory_path()) {}

TemporaryDirectory::TemporaryDirectory(const std::filesystem::path& base)
    : previous_(std::filesystem::current_path()) {
  // Shared by all objects, so equal time stamps within one process still give different names.
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    std::filesystem::path candidate =
        base / ("ostrel-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    // create_directory returns false when the directory already exists, and the loop then tries
    // the next number. Other errors throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      break;
    }
  }
  std::filesystem::current_path(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
  // The error_code overloads report failures without throwing from the destructor.
  std::error_code ignored;
  // Leaves the directory first, since some platforms refuse to remove a current directory.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return "<missing>";
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace ostrel::testing
