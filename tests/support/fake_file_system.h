#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace ostrel::testing {

using Files = std::map<std::string, std::string>;

/// Files kept in memory, for whole runs in tests. Any step of reading or replacing a file can
/// be made to fail on request, with the error number a real system would give.
class FakeFileSystem final : public FileSystem {
 public:
  FakeFileSystem() = default;
  /// Starts with these files, by name.
  explicit FakeFileSystem(Files files) : files_(std::move(files)) {}
  FakeFileSystem(const FakeFileSystem&) = delete;
  FakeFileSystem& operator=(const FakeFileSystem&) = delete;

  /// Makes `step` fail with `code` for `name`. For reads and writes, after `afterBytes` bytes
  /// have gone through.
  void fail(const std::string& name, FileStep step, int code, std::size_t afterBytes = 0);
  /// Makes `name` a file that is rewritten where it stands, as one with several hard links is:
  /// a failure while it is written leaves the bytes written before it.
  void rewriteInPlace(const std::string& name) { inPlace_.insert(name); }
  /// Makes `alias` a second name of the file `target` (as a link would).
  void link(const std::string& alias, const std::string& target) { aliases_[alias] = target; }
  /// At most this many bytes per read, so that a file is read in many pieces.
  void limitReads(std::size_t bytes) { readLimit_ = bytes; }
  /// The folder the run is said to run in; "/fake" unless set.
  void setCurrentFolder(std::string folder) { currentFolder_ = std::move(folder); }

  /// Every file by name with its bytes.
  const std::map<std::string, std::string>& files() const { return files_; }
  /// The names given to replaceFile, in the order of the calls.
  const std::vector<std::string>& replaced() const { return replaced_; }

  FileResult<std::unique_ptr<ReadableFile>> openForReading(const char* name) override;
  FileResult<> replaceFile(std::string_view name, ByteSource& source) override;
  /// Foresees the failures of the steps that can be seen without writing: reaching the folder,
  /// inspecting, a refused link or file, creating the temporary file, opening in place.
  ReplaceForecast foreseeReplace(std::string_view name) override;
  void guard(const char* name) override { guarded_.push_back(resolve(name)); }
  std::string currentFolder() const override { return currentFolder_; }

  /// The name a file is kept under: "./" before a name names the same file.
  static std::string keyOf(std::string_view name);

 private:
  struct Failure {
    FileStep step;
    int code;
    std::size_t afterBytes;
  };
  std::string resolve(std::string_view name) const;
  std::optional<Failure> failureOf(const std::string& name, FileStep step) const;
  // The refusal of a guarded file, or the failure of the first of the first `steps` steps
  // before writing that is set to fail; success when there is none.
  FileResult<> stepsBeforeWriting(const std::string& name, std::size_t steps) const;

  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> aliases_;
  std::multimap<std::string, Failure> failures_;
  std::vector<std::string> guarded_;
  std::set<std::string> inPlace_;
  std::vector<std::string> replaced_;
  std::size_t readLimit_ = 0;
  std::string currentFolder_ = "/fake";
};

}  // namespace ostrel::testing
