// A whole run with the real handlers, a fixed clock and the system's file system, in a
// scratch folder of its own, compared with a run worked out here line by line: what only real
// files show (folders, names that lead through them, the kernel's own walk). The whole-run
// target on files kept in memory (whole_run_fuzzer.cpp) tries failing steps as well, faster.
//
// Input: as whole_run_model.h describes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/run.h"
#include "fuzz_check.h"
#include "support/string_sink.h"
#include "whole_run_model.h"

namespace ostrel::fuzz {
namespace {

namespace fs = std::filesystem;

// The folder the runs happen in, made once and removed when the fuzzer ends (a crash leaves
// it, with the input's files, in the temporary folder).
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "ostrel-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void emptyFolder(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    fs::remove_all(entry.path());
}

void writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(file.good());
}

Folder readFolder(const fs::path& folder) {
  Folder files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream file(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).string()] =
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return files;
}

// Keeps every output name inside the scratch folder: no name may start with "/" (a name
// starts after a comma and spaces) and none may hold "..". Everything else stays as it came.
std::string confined(std::string_view bytes) {
  std::string text(bytes);
  for (std::size_t index = 1; index < text.size(); ++index) {
    if (text[index] == '.' && text[index - 1] == '.')
      text[index] = '_';
  }
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] != ',')
      continue;
    std::size_t next = index + 1;
    while (next < text.size() && text[next] == ' ')
      ++next;
    if (next < text.size() && text[next] == '/')
      text[next] = '_';
  }
  return text;
}

// The path inside the scratch folder that fopen creates for `name`, or nullopt when it
// cannot create one there. The only folders are the control files made folders.
std::optional<std::string> createdPath(std::string_view name, const ControlFile (&controls)[2]) {
  FUZZ_CHECK(name.empty() || (name[0] != '/' && name.find("..") == std::string_view::npos));
  if (name.find('\0') != std::string_view::npos)
    return std::nullopt;
  // The last part names the file: a trailing "/" or "." would name a folder.
  const std::size_t lastSlash = name.rfind('/');
  const std::string_view file =
      lastSlash == std::string_view::npos ? name : name.substr(lastSlash + 1);
  if (file.empty() || file == ".")
    return std::nullopt;
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (lastSlash != std::string_view::npos && start <= lastSlash) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash - start);
    if (!part.empty() && part != ".")
      folders.emplace_back(part);
    start = slash + 1;
  }
  auto isFolder = [&](std::string_view part) {
    return (controls[0].folder && controls[0].present && part == controls[0].name) ||
           (controls[1].folder && controls[1].present && part == controls[1].name);
  };
  // A name in a control file made a folder is a file of its own there, whatever it is called.
  if ((folders.empty() && isFolder(file)) || folders.size() > 1 ||
      (folders.size() == 1 && !isFolder(folders[0])))
    return std::nullopt;
  return folders.empty() ? std::string(file) : folders[0] + "/" + std::string(file);
}

// Whether `name` is one of the control files in the run's folder, however it is spelt.
bool denotesControlFile(std::string_view name) {
  std::string path;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = std::min(name.find('/', start), name.size());
    std::string_view part = name.substr(start, slash - start);
    if (!part.empty() && part != ".")
      path += (path.empty() ? "" : "/") + std::string(part);
    start = slash + 1;
  }
  return isControlFile(path);
}

ExpectedRun expectRun(const ControlFile (&controls)[2]) {
  ExpectedRun expected;
  Collected collected;
  expectControlFiles(controls, *askHandlers(), expected, collected);
  // In name order, each file replaced whole: of two names for one file, the last.
  for (const std::string& name : collected.names) {
    std::optional<std::string> path = createdPath(name, controls);
    if (!path || denotesControlFile(name)) {
      expected.writerMessages.push_back("Error: Can't write to " + name + ".\r\n");
      continue;
    }
    expected.folder[*path] = textOf(collected, name);
  }
  if (!expected.writerMessages.empty())
    expected.status |= kWriteFailureStatus;
  return expected;
}

int runInFolder(const fs::path& folder, std::size_t memoryLimit, testing::StringSink& messages) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  testing::StringSink reasons(testing::kReasonLineEnd);
  Console console(messages, reasons);
  std::unique_ptr<FileSystem> files = makeSystemFileSystem();
  RunOptions options;
  options.memoryLimit = memoryLimit;
  const int status = runOstrel(
      0, [] { return kWholeRunClock; }, *files, console, {}, options);
  fs::current_path(previous);
  return status;
}

}  // namespace
}  // namespace ostrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel::fuzz;
  if (size < 1)
    return 0;
  const WholeRunInput input = readWholeRunInput(
      data[0], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), confined);
  static const ScratchFolder scratch;
  const fs::path& folder = scratch.path();
  emptyFolder(folder);
  Folder untouched;
  for (const ControlFile& control : input.controls) {
    if (control.present && control.folder) {
      fs::create_directory(folder / control.name);
    } else if (control.present) {
      writeFile(folder / control.name, control.bytes);
      untouched[control.name] = control.bytes;
    }
  }
  ostrel::testing::StringSink messages(ostrel::testing::kMessageLineEnd);
  const int status = runInFolder(folder, input.memoryLimit, messages);
  checkRun(expectRun(input.controls), input.memoryLimited, messages.written(), status,
           readFolder(folder), untouched);
  emptyFolder(folder);
  return 0;
}
