#include "preview/preview_file_system.h"

#include <cstring>

namespace ostrel {
namespace {

constexpr std::size_t kReadBytes = std::size_t{64} << 10;

std::shared_ptr<const std::string> takeAll(ByteSource& source) {
  auto bytes = std::make_shared<std::string>();
  bytes->reserve(static_cast<std::size_t>(source.size()));
  for (std::string_view next = source.next(); !next.empty(); next = source.next())
    bytes->append(next);
  return bytes;
}

// What a file on the disk holds against the new bytes.
struct OldBytes {
  bool same = false;
  std::shared_ptr<const std::string> kept;  // when asked for
  int error = 0;
};

// Compares the file with `text`, reading no more than it must unless its bytes are kept.
OldBytes readOldBytes(ReadableFile& file, const std::string& text, bool keep) {
  OldBytes old;
  if (!keep && file.size() != text.size())
    return old;
  std::string kept;
  std::string buffer(kReadBytes, '\0');
  std::size_t compared = 0;
  bool same = true;
  for (;;) {
    FileResult<std::size_t> got = file.read(buffer.data(), buffer.size());
    if (!got.ok()) {
      old.error = got.error().code;
      return old;
    }
    if (got.value() == 0)
      break;
    std::string_view readBytes(buffer.data(), got.value());
    same = same && compared + readBytes.size() <= text.size() &&
           std::memcmp(text.data() + compared, readBytes.data(), readBytes.size()) == 0;
    compared += readBytes.size();
    if (keep)
      kept.append(readBytes);
    else if (!same)
      return old;
  }
  old.same = same && compared == text.size();
  if (keep)
    old.kept = std::make_shared<const std::string>(std::move(kept));
  return old;
}

// What the name holds before the replacement, against the new bytes.
struct Held {
  bool exists;
  bool same;          // holds the new bytes already
  bool keptWhenSame;  // and would then be left as it is
};

// Sets what `file` held before: what an earlier replacement left, or what is on the disk.
Held compareWithHeld(ReplaceForecast& forecast, const WrittenTexts& written, bool keepOldTexts,
                     PreviewFile& file) {
  auto earlier = written.find(forecast.identity);
  if (earlier != written.end()) {
    // Written by an earlier replacement, so a regular file of the run's own.
    file.kind = OutputKind::regularFile;
    file.oldText = keepOldTexts ? earlier->second : nullptr;
    bool kept = forecast.keptWhenSame || forecast.kind == OutputKind::absent;
    return {true, *earlier->second == *file.text, kept};
  }
  Held held{forecast.kind != OutputKind::absent, false, forecast.keptWhenSame};
  if (!forecast.bytes.ok()) {
    file.oldTextError = forecast.bytes.error().code;
  } else if (forecast.bytes.value()) {
    OldBytes old = readOldBytes(*forecast.bytes.value(), *file.text, keepOldTexts);
    held.same = old.same;
    file.oldText = std::move(old.kept);
    file.oldTextError = old.error;
  }
  return held;
}

}  // namespace

PreviewFileSystem::PreviewFileSystem(FileSystem& system, bool keepOldTexts)
    : system_(system), keepOldTexts_(keepOldTexts) {}

FileResult<std::unique_ptr<ReadableFile>> PreviewFileSystem::openForReading(const char* name) {
  return system_.openForReading(name);
}

ReplaceForecast PreviewFileSystem::foreseeReplace(std::string_view name) {
  return system_.foreseeReplace(name);
}

// Every run guards the control files again; the system needs to be told once.
void PreviewFileSystem::guard(const char* name) {
  if (guarded_.insert(name).second)
    system_.guard(name);
}

std::string PreviewFileSystem::currentFolder() const {
  return system_.currentFolder();
}

FileResult<> PreviewFileSystem::replaceFile(std::string_view name, ByteSource& source) {
  ReplaceForecast forecast = system_.foreseeReplace(name);
  PreviewFile file{
      std::string(name), FileState::changed, forecast.kind, takeAll(source), nullptr, 0};
  const Held held = compareWithHeld(forecast, written_, keepOldTexts_, file);
  FileResult<> outcome = forecast.outcome;
  if (held.same && held.keptWhenSame)
    outcome = {};
  if (!outcome.ok())
    file.state = FileState::failed;
  else if (held.same)
    file.state = FileState::unchanged;
  else
    file.state = held.exists ? FileState::changed : FileState::created;
  // A FIFO or a device keeps nothing of what goes through it.
  bool keeps = forecast.kind == OutputKind::absent || forecast.kind == OutputKind::regularFile;
  if (outcome.ok() && keeps)
    written_[forecast.identity] = file.text;
  files_.push_back(std::move(file));
  return outcome;
}

void PreviewFileSystem::addUnwritable(std::string_view name) {
  if (!files_.empty() && files_.back().name == name && files_.back().state == FileState::failed)
    return;
  files_.push_back({std::string(name), FileState::failed, OutputKind::absent, nullptr, nullptr, 0});
}

std::vector<PreviewFile> PreviewFileSystem::takeFiles() {
  std::vector<PreviewFile> files = std::move(files_);
  files_.clear();
  return files;
}

}  // namespace ostrel
