#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel::testing {

/// A new empty directory that is the current directory while the object lives; the previous
/// current directory comes back and the directory is removed afterwards.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  /// The same inside `base` rather than the system's temporary folder.
  explicit TemporaryDirectory(const std::filesystem::path& base);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

/// Writes `bytes` to `path` exactly, creating or truncating it.
void writeBytes(const std::filesystem::path& path, std::string_view bytes);
/// The bytes of `path`, or "<missing>" when it cannot be read.
std::string readBytes(const std::filesystem::path& path);

}  // namespace ostrel::testing
