#pragma once

// The model that the whole-run targets compare a run with: the control files split into lines
// by the reading rules, each line through its handler alone, and from the accepted lines the
// exact standard output, exit status and files that the run must leave.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/clock_reading.h"

namespace ostrel::fuzz {

using Folder = std::map<std::string, std::string>;  // relative path -> bytes

/// The clock of every whole run.
constexpr ClockReading kWholeRunClock{2024, 3, 15, 10};

/// Whether the relative path `path` (no "." parts, no doubled slashes) is a control file's.
inline bool isControlFile(std::string_view path) {
  return path == "dates.ctl" || path == "periods.ctl";
}

/// One control file as the run should see it.
struct ControlFile {
  const char* name;
  bool present;
  bool folder;  // opens, but cannot be read
  std::string bytes;
};

/// The input of a whole-run target after its own leading bytes: a flags byte, the bytes of
/// "dates.ctl", the separator "\n====\n", the bytes of "periods.ctl". Flags: bit 0 leaves
/// "dates.ctl" out, bit 1 "periods.ctl"; bit 2 makes "dates.ctl" a folder, bit 3 "periods.ctl";
/// bits 4 to 7, when not 0, limit the output collections to 2^(5 + 2 x value) bytes: up to
/// 2 KiB the names run out of memory, up to 512 KiB the first stored line (lines are kept in
/// blocks of 1 MiB), and from 2 MiB on nothing. `prepare` turns the bytes of each file into
/// what the run gets.
struct WholeRunInput {
  ControlFile controls[2];
  std::size_t memoryLimit;
  bool memoryLimited;
};
WholeRunInput readWholeRunInput(std::uint8_t flags, std::string_view files,
                                std::string (*prepare)(std::string_view));

/// What the accepted entries gave, in order.
struct Collected {
  std::vector<std::pair<std::string, std::string>> lines;  // file name, text
  std::set<std::string> names;                             // std::string orders as unsigned bytes
  bool emptyName = false;
};

/// What the run must do.
struct ExpectedRun {
  std::string controlMessages;  // each with its CR LF
  std::vector<std::size_t> controlMessageEnds;
  std::vector<std::string> writerMessages;
  int status = 0;
  Folder folder;  // every file afterwards
};

/// What a handler did with one line: refused it, or accepted it and perhaps added a name new to
/// the file set and a line. The views stay valid until the next line. `handed` is false for a
/// line that the run never handed over, having stopped short of memory before it.
struct LineEffect {
  bool handed = true;
  bool accepted = false;
  bool emptyName = false;  // an empty name was given
  std::optional<std::string_view> newName;
  std::optional<std::string_view> lineName;
  std::string_view text;
};

/// Where the model learns what the handlers do with each line.
class Verdicts {
 public:
  virtual ~Verdicts() = default;
  /// What the handler of control file `file` (0 dates.ctl, 1 periods.ctl) did with `line`
  /// (1 to 255 bytes, as the run hands it over).
  virtual LineEffect verdict(int file, std::string_view line) = 0;
};

/// Asks the handlers themselves, into collections of its own.
std::unique_ptr<Verdicts> askHandlers();

/// Reads both control files as the run must: their messages and status bits go to `expected`,
/// their accepted entries to `collected`, and the control files that are files to its folder.
/// Each line that reaches a handler is judged by `verdicts`; where it was never handed over,
/// the reading stops.
void expectControlFiles(const ControlFile (&controls)[2], Verdicts& verdicts, ExpectedRun& expected,
                        Collected& collected);

/// The text a name gets: its lines in order, each with CR LF.
std::string textOf(const Collected& collected, const std::string& name);

/// Checks a run against `expected`: the forms of every message and the documented statuses,
/// then the exact standard output, status and files. A run limited in memory may instead have
/// run out, with a prefix of the control-file messages, the out-of-memory line, status 32
/// and the files of `untouched`. Files in `partial` need not be lines ended by CR LF; the
/// control files are not looked at.
void checkRun(const ExpectedRun& expected, bool memoryLimited, const std::string& written,
              int status, const Folder& folder, const Folder& untouched,
              const std::set<std::string>& partial = {});

}  // namespace ostrel::fuzz
