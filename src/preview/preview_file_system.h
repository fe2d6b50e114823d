#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace ostrel {

/// What a run would do with one output file.
enum class FileState : std::uint8_t { created, changed, unchanged, failed };

/// One output file as a run would leave it.
struct PreviewFile {
  std::string name;
  FileState state;
  OutputKind kind;  // what stands at the name before the run
  /// The bytes the run would write; null for a name it never hands on (an empty one, or one
  /// holding a zero byte).
  std::shared_ptr<const std::string> text;
  /// What the file held before, where old texts are kept and it could be read.
  std::shared_ptr<const std::string> oldText;
  int oldTextError = 0;  // why the old text could not be read

  /// Whether the run would write bytes that the file does not hold yet.
  bool changes() const { return state == FileState::created || state == FileState::changed; }
};

/// What replacements left, by the identity of the file (ReplaceForecast::identity).
using WrittenTexts = std::map<std::string, std::shared_ptr<const std::string>>;

/// A file system that reads the control files through `system` and, in place of replacing an
/// output file, keeps what it would hold. Each replacement ends as `system` foresees it would,
/// so that the run reports the failures it would meet, word for word. Files replaced in one
/// run are seen by the next as holding what it left, while nothing on the disk changes.
class PreviewFileSystem final : public FileSystem {
 public:
  /// With `keepOldTexts`, each file also keeps what it held before.
  PreviewFileSystem(FileSystem& system, bool keepOldTexts);

  FileResult<std::unique_ptr<ReadableFile>> openForReading(const char* name) override;
  FileResult<> replaceFile(std::string_view name, ByteSource& source) override;
  ReplaceForecast foreseeReplace(std::string_view name) override;
  void guard(const char* name) override;
  std::string currentFolder() const override;

  /// Adds a file the run reports it cannot write without handing it on, after the others.
  void addUnwritable(std::string_view name);
  /// The files of the run, in the order it handed them on, and starts the next run.
  std::vector<PreviewFile> takeFiles();

 private:
  FileSystem& system_;
  const bool keepOldTexts_;
  std::set<std::string, std::less<>> guarded_;
  WrittenTexts written_;  // by this run and the runs before
  std::vector<PreviewFile> files_;
};

}  // namespace ostrel
