// A whole run with the real handlers and a fixed clock, on control files made from the input,
// in a scratch folder of its own; compared with a run worked out here line by line.
//
// Input: a flags byte, the bytes of "dates.ctl", the separator "\n====\n", the bytes of
// "periods.ctl". Flags: bit 0 leaves "dates.ctl" out, bit 1 "periods.ctl"; bit 2 makes
// "dates.ctl" a folder, bit 3 "periods.ctl"; bits 4 to 7, when not 0, limit the output
// collections to 2^(5 + 2 x value) bytes: up to 2 KiB the names run out of memory, up to
// 512 KiB the first stored line (lines are kept in blocks of 1 MiB), and from 2 MiB on nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/run.h"
#include "entries/countdown_entry.h"
#include "entries/period_entry.h"
#include "fuzz_check.h"
#include "support/banner.h"
#include "support/string_sink.h"

namespace ostrel::fuzz {
namespace {

namespace fs = std::filesystem;
using Folder = std::map<std::string, std::string>;  // relative path -> bytes

constexpr std::string_view kSeparator = "\n====\n";
constexpr ClockReading kClock{2024, 3, 15, 10};
using ostrel::testing::kBanner;
constexpr std::string_view kOutOfMemory = "Out of memory: no output file was written.\r\n";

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

// One control file as the run should see it.
struct ControlFile {
  const char* name;
  bool present;
  bool folder;
  std::string bytes;
};

// The lines of a control file by the reading rules: CR LF, LF or CR end a line, SUB ends the
// file, a byte-order mark at the start is skipped. The lines are whole; the handler sees their
// first 255 bytes.
std::vector<std::string> splitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t position = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (position < bytes.size() && bytes[position] != '\x1A') {
    std::size_t end = bytes.find_first_of(std::string_view("\r\n\x1A", 3), position);
    if (end == std::string_view::npos)
      end = bytes.size();
    lines.emplace_back(bytes.substr(position, end - position));
    if (end == bytes.size() || bytes[end] == '\x1A')
      break;
    position = end + 1;
    if (bytes[end] == '\r' && position < bytes.size() && bytes[position] == '\n')
      ++position;
  }
  return lines;
}

struct ExpectedRun {
  std::vector<std::string> controlMessages;  // each with its CR LF
  std::vector<std::string> writerMessages;
  int status = 0;
  Folder folder;  // every regular file afterwards
};

struct Collected {
  std::vector<std::pair<std::string, std::string>> lines;  // file name, text
  std::set<std::string> names;                             // std::string orders as unsigned bytes
  bool emptyName = false;
};

// Each line through its handler alone, so that what it adds is plain to see.
void readControl(const ControlFile& control, EntryHandler handler, const char* refusalText,
                 int refusalFlag, int openFailureValue, ExpectedRun& expected,
                 Collected& collected) {
  if (!control.present || control.folder) {
    expected.controlMessages.push_back(std::string("Can't open ") + control.name + ".\r\n");
    expected.status |= openFailureValue;
    return;
  }
  std::vector<std::string> lines = splitLines(control.bytes);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (line.empty() || line[0] == ';')
      continue;
    // Past byte 255 only spaces may follow, or the file name would be cut.
    const bool cutName = line.size() > 255 && line.find_first_not_of(' ', 255) != line.npos;
    MemoryBudget budget;
    OutputCollections alone(budget);
    if (cutName || !handler(ShortText(line), kClock, alone).accepted) {
      expected.controlMessages.push_back(refusalText + std::to_string(index + 1) + " in " +
                                         control.name + ".\r\n");
      expected.status |= refusalFlag;
      continue;
    }
    FUZZ_CHECK(alone.files.size() <= 1 && alone.lines.size() <= alone.files.size());
    collected.emptyName = collected.emptyName || alone.emptyNameGiven;
    if (alone.files.size() == 0)
      continue;
    std::string name(alone.files.name(0));
    collected.names.insert(name);
    if (alone.lines.size() == 1)
      collected.lines.emplace_back(name, alone.lines.text(0));
  }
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
  return path == "dates.ctl" || path == "periods.ctl";
}

ExpectedRun expectRun(const ControlFile (&controls)[2]) {
  ExpectedRun expected;
  Collected collected;
  for (const ControlFile& control : controls) {
    if (control.present && !control.folder)
      expected.folder[control.name] = control.bytes;
  }
  readControl(controls[0], parseCountdownLine, "Wrong format or date at line ", 2, 8, expected,
              collected);
  readControl(controls[1], parsePeriodLine, "Wrong format or period at line ", 4, 16, expected,
              collected);
  if (collected.emptyName)
    expected.writerMessages.push_back("Error: Can't write to .\r\n");
  // In name order, each file replaced whole: of two names for one file, the last.
  for (const std::string& name : collected.names) {
    std::optional<std::string> path = createdPath(name, controls);
    if (!path || denotesControlFile(name)) {
      expected.writerMessages.push_back("Error: Can't write to " + name + ".\r\n");
      continue;
    }
    std::string content;
    for (const auto& [lineName, text] : collected.lines) {
      if (lineName == name)
        content += text + "\r\n";
    }
    expected.folder[*path] = content;
  }
  if (!expected.writerMessages.empty())
    expected.status |= kWriteFailureStatus;
  return expected;
}

bool isLineNumberMessage(std::string_view line, std::string_view front, std::string_view back) {
  if (line.size() <= front.size() + back.size() || line.substr(0, front.size()) != front ||
      line.substr(line.size() - back.size()) != back)
    return false;
  std::string_view number = line.substr(front.size(), line.size() - front.size() - back.size());
  if (number[0] == '0')
    return false;
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

// Every line ends with CR LF and is one of the messages the program has.
void checkMessageForms(std::string_view written) {
  FUZZ_CHECK(written.substr(0, kBanner.size()) == kBanner);
  written.remove_prefix(kBanner.size());
  while (!written.empty()) {
    std::size_t end = written.find("\r\n");
    FUZZ_CHECK(end != std::string_view::npos);
    std::string_view line = written.substr(0, end);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    written.remove_prefix(end + 2);
    const bool known =
        line == "Can't open dates.ctl." || line == "Can't open periods.ctl." ||
        line == kOutOfMemory.substr(0, kOutOfMemory.size() - 2) ||
        isLineNumberMessage(line, "Wrong format or date at line ", " in dates.ctl.") ||
        isLineNumberMessage(line, "Wrong format or period at line ", " in periods.ctl.") ||
        (line.substr(0, 22) == "Error: Can't write to " && line.back() == '.');
    FUZZ_CHECK(known);
  }
}

void checkOutputFileForm(std::string_view content) {
  FUZZ_CHECK(content.empty() || content.substr(content.size() - 2) == "\r\n");
  while (!content.empty()) {
    std::size_t end = content.find("\r\n");
    FUZZ_CHECK(content.substr(0, end).find_first_of("\r\n") == std::string_view::npos);
    content.remove_prefix(end + 2);
  }
}

std::string joined(const std::vector<std::string>& messages, std::size_t count) {
  std::string text;
  for (std::size_t index = 0; index < count; ++index)
    text += messages[index];
  return text;
}

// Bytes as C escapes, for the report of a finding.
std::string escaped(std::string_view bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    if (byte >= 32 && byte < 127 && byte != '\\') {
      text.push_back(static_cast<char>(byte));
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    text += escape;
  }
  return text;
}

std::string describe(const Folder& folder) {
  std::string text;
  for (const auto& [path, content] : folder)
    text += path + ": " + content + "\n";
  return text;
}

void showDifference(const char* what, std::string_view actual, std::string_view expected) {
  std::fprintf(stderr, "%s of the run:\n%s\nexpected:\n%s\n", what, escaped(actual).c_str(),
               escaped(expected).c_str());
}

void checkRun(const ControlFile (&controls)[2], bool memoryLimited, const std::string& written,
              int status, const Folder& folder) {
  // 32 alone, or the sum of some of 2, 4, 8, 16 and 64.
  FUZZ_CHECK(status == kOutOfMemoryStatus || (status & ~0x5E) == 0);
  checkMessageForms(written);
  for (const auto& [path, content] : folder) {
    if (path != controls[0].name && path != controls[1].name)
      checkOutputFileForm(content);
  }
  const ExpectedRun expected = expectRun(controls);
  if (memoryLimited && status == kOutOfMemoryStatus) {
    // The run stops at the line that found no memory and touches no output file.
    Folder untouched;
    for (const ControlFile& control : controls) {
      if (control.present && !control.folder)
        untouched[control.name] = control.bytes;
    }
    FUZZ_CHECK(folder == untouched);
    bool printedBefore = false;
    for (std::size_t count = 0; count <= expected.controlMessages.size(); ++count) {
      printedBefore = printedBefore || written == std::string(kBanner) +
                                                      joined(expected.controlMessages, count) +
                                                      std::string(kOutOfMemory);
    }
    FUZZ_CHECK(printedBefore);
    return;
  }
  FUZZ_CHECK(status == expected.status);
  const std::string expectedOutput =
      std::string(kBanner) + joined(expected.controlMessages, expected.controlMessages.size()) +
      joined(expected.writerMessages, expected.writerMessages.size());
  if (written != expectedOutput)
    showDifference("standard output", written, expectedOutput);
  FUZZ_CHECK(written == expectedOutput);
  if (folder != expected.folder)
    showDifference("folder", describe(folder), describe(expected.folder));
  FUZZ_CHECK(folder == expected.folder);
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
      0, [] { return kClock; }, *files, console, {}, options);
  fs::current_path(previous);
  return status;
}

}  // namespace
}  // namespace ostrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel::fuzz;
  if (size < 1)
    return 0;
  const std::uint8_t flags = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = std::min(input.find(kSeparator), input.size());
  const std::string_view periods =
      split < input.size() ? input.substr(split + kSeparator.size()) : std::string_view();
  const ControlFile controls[2] = {
      {"dates.ctl", (flags & 1) == 0, (flags & 4) != 0, confined(input.substr(0, split))},
      {"periods.ctl", (flags & 2) == 0, (flags & 8) != 0, confined(periods)},
  };
  const int limitExponent = flags >> 4;
  const std::size_t memoryLimit = limitExponent == 0 ? std::numeric_limits<std::size_t>::max()
                                                     : std::size_t{1} << (5 + 2 * limitExponent);

  static const ScratchFolder scratch;
  const fs::path& folder = scratch.path();
  emptyFolder(folder);
  for (const ControlFile& control : controls) {
    if (control.present && control.folder)
      fs::create_directory(folder / control.name);
    else if (control.present)
      writeFile(folder / control.name, control.bytes);
  }
  ostrel::testing::StringSink messages(ostrel::testing::kMessageLineEnd);
  const int status = runInFolder(folder, memoryLimit, messages);
  checkRun(controls, limitExponent != 0, messages.written(), status, readFolder(folder));
  emptyFolder(folder);
  return 0;
}
