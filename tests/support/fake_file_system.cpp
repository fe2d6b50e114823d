/*
 * Keeps files as strings in maps and plays reading and replacing them, with failures a test has
 * set beforehand. A call resolves the name it is given, then asks failureOf which steps are set to
 * fail for it, so failures, guards and in-place marks must be set before the call they are to
 * affect. Foreseeing and replacing share stepsBeforeWriting, which keeps a forecast and the
 * replacement after it in agreement on the foreseeable steps.
 */
#include "support/fake_file_system.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace ostrel::testing {
namespace {

// The steps before the first byte that can be seen without writing, as the system's file
// system foresees them, then those that only trying shows. A failure in any changes nothing.
constexpr FileStep kStepsBeforeWriting[] = {
    FileStep::reachFolder,     FileStep::inspect,     FileStep::linkRefused, FileStep::fileRefused,
    FileStep::createTemporary, FileStep::openInPlace, FileStep::noReader,    FileStep::lock,
    FileStep::truncate};
// Counts the leading entries above, up to and including openInPlace; a change to the list must
// keep the foreseeable steps first and this number in step.
constexpr std::size_t kStepsForeseen = 6;

class FakeReadableFile final : public ReadableFile {
 public:
  FakeReadableFile(std::string bytes, std::size_t readLimit, std::optional<std::size_t> failAfter,
                   int failCode)
      : bytes_(std::move(bytes)),
        readLimit_(readLimit),
        failAfter_(failAfter),
        failCode_(failCode) {}

  // Gives failAfter_ bytes and fails only on the call after them. With 10 bytes, failAfter_ 4 and
  // room for 3, the calls give 3, 1 and then the error. When failAfter_ is past the end, the file
  // ends normally with a count of 0.
  FileResult<std::size_t> read(char* into, std::size_t capacity) override {
    if (readLimit_ != 0)
      capacity = std::min(capacity, readLimit_);
    std::size_t available = bytes_.size() - position_;
    if (failAfter_) {
      if (position_ >= *failAfter_)
        return FileError{FileStep::read, failCode_};
      available = std::min(available, *failAfter_ - position_);
    }
    std::size_t count = std::min(capacity, available);
    bytes_.copy(into, count, position_);
    position_ += count;
    return count;
  }
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  std::size_t readLimit_;
  std::optional<std::size_t> failAfter_;
  int failCode_;
};

}  // namespace

// Lookups come with resolved names, so the name must be the one the file is kept under, not an
// alias or a "./" spelling. One name may have failures in several steps; of two for the same step,
// the one set first counts.
void FakeFileSystem::fail(const std::string& name, FileStep step, int code,
                          std::size_t afterBytes) {
  failures_.insert({name, {step, code, afterBytes}});
}

std::string FakeFileSystem::keyOf(std::string_view name) {
  while (name.starts_with("./"))
    name.remove_prefix(2);
  return std::string(name);
}

std::string FakeFileSystem::resolve(std::string_view name) const {
  std::string path = keyOf(name);
  auto alias = aliases_.find(path);
  return alias == aliases_.end() ? path : alias->second;
}

std::optional<FakeFileSystem::Failure> FakeFileSystem::failureOf(const std::string& name,
                                                                 FileStep step) const {
  auto [first, last] = failures_.equal_range(name);
  for (auto failure = first; failure != last; ++failure) {
    if (failure->second.step == step)
      return failure->second;
  }
  return std::nullopt;
}

FileResult<std::unique_ptr<ReadableFile>> FakeFileSystem::openForReading(const char* name) {
  std::string path = resolve(name);
  if (std::optional<Failure> failure = failureOf(path, FileStep::open))
    return FileError{FileStep::open, failure->code};
  auto file = files_.find(path);
  if (file == files_.end())
    return FileError{FileStep::open, ENOENT};
  // The read failure is looked up at opening, and the reader gets its own copy of the bytes, so
  // replacing the file meanwhile does not alter what is read.
  std::optional<Failure> readFailure = failureOf(path, FileStep::read);
  return std::unique_ptr<ReadableFile>(std::make_unique<FakeReadableFile>(
      file->second, readLimit_,
      readFailure ? std::optional<std::size_t>(readFailure->afterBytes) : std::nullopt,
      readFailure ? readFailure->code : 0));
}

FileResult<> FakeFileSystem::stepsBeforeWriting(const std::string& name, std::size_t steps) const {
  if (std::find(guarded_.begin(), guarded_.end(), name) != guarded_.end())
    return FileError{FileStep::guarded, 0};
  for (std::size_t index = 0; index < steps; ++index) {
    if (std::optional<Failure> failure = failureOf(name, kStepsBeforeWriting[index]))
      return FileError{kStepsBeforeWriting[index], failure->code};
  }
  return {};
}

ReplaceForecast FakeFileSystem::foreseeReplace(std::string_view name) {
  ReplaceForecast forecast;
  std::string path = resolve(name);
  forecast.identity = path;
  auto file = files_.find(path);
  if (file != files_.end()) {
    forecast.kind = OutputKind::regularFile;
    forecast.bytes = std::unique_ptr<ReadableFile>(
        std::make_unique<FakeReadableFile>(file->second, readLimit_, std::nullopt, 0));
    forecast.keptWhenSame = true;
  }
  if (FileResult<> steps = stepsBeforeWriting(path, kStepsForeseen); !steps.ok())
    forecast.outcome = steps.error();
  return forecast;
}

FileResult<> FakeFileSystem::replaceFile(std::string_view name, ByteSource& source) {
  std::string path = resolve(name);
  // Noted before the steps are checked, so refused and failed calls are listed too, under the name
  // as given.
  replaced_.push_back(std::string(name));
  if (FileResult<> steps = stepsBeforeWriting(path, std::size(kStepsBeforeWriting)); !steps.ok())
    return steps;
  // The new bytes go to a temporary file, which a failure throws away, or, for a file
  // rewritten in place, into the file as they come.
  const bool inPlace = inPlace_.count(path) != 0;
  FileStep writeStep = FileStep::write;
  std::optional<Failure> writeFailure = failureOf(path, writeStep);
  if (!writeFailure)
    writeFailure = failureOf(path, writeStep = FileStep::stalled);
  std::string written;
  for (std::string_view next = source.next(); !next.empty(); next = source.next()) {
    written.append(next);
    // Exactly afterBytes bytes still pass. With afterBytes 5 and the pieces "abc" and "def", the
    // second makes 6, and a file rewritten in place is left with "abcde".
    if (writeFailure && written.size() > writeFailure->afterBytes) {
      if (inPlace)
        files_[path] = written.substr(0, writeFailure->afterBytes);
      return FileError{writeStep, writeFailure->code, inPlace};
    }
  }
  // By now all bytes are written, so a file rewritten in place keeps the whole new text though the
  // call fails, while any other keeps its old bytes.
  for (FileStep step : {FileStep::close, FileStep::rename}) {
    if (std::optional<Failure> failure = failureOf(path, step)) {
      if (inPlace)
        files_[path] = written;
      return FileError{step, failure->code, inPlace};
    }
  }
  files_[path] = std::move(written);
  return {};
}

}  // namespace ostrel::testing
