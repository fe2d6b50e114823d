// The shipped ostrel-preview against the shipped ostrel run under libfaketime at the same day
// and hour: for the examples and for random control files, day after day, every file the
// preview says a run would write holds those bytes after the run, in the state the preview
// names, and the messages, notes, standard error and status are the run's. The preview
// changes nothing, opens no file it must not, and never opens a FIFO.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "calendar/day_number.h"
#include "output/console.h"
#include "preview/preview_day.h"
#include "support/binary_runner.h"
#include "support/fake_file_system.h"
#include "support/json_reader.h"
#include "support/random_control_files.h"
#include "support/temporary_directory.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::BinaryResult;
using testing::Files;
using testing::JsonValue;
using testing::readBytes;
using testing::TemporaryDirectory;
using testing::writeBytes;

const fs::path kExamples = OSTREL_EXAMPLES_DIR;

// The folder every case starts from: its control files, a file to be replaced, a folder in
// the way of one name and holding the target of a link, and a link whose target is missing.
void setUpFolder(const fs::path& folder, const Files& controlFiles) {
  fs::create_directories(folder / "sub");
  for (const auto& [name, bytes] : controlFiles)
    writeBytes(folder / name, bytes);
  writeBytes(folder / "a.txt", "old\r\n");
  writeBytes(folder / "sub/target.txt", "target\r\n");
  fs::create_symlink("sub/target.txt", folder / "link.txt");
  fs::create_symlink("sub/new.txt", folder / "dangling.txt");
}

// Every name below `folder` with what it is: the bytes and time of a file, a link's target.
std::string snapshotOf(const fs::path& folder) {
  std::string listing;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    listing += entry.path().lexically_relative(folder).generic_string();
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    listing.append(" ").append(std::to_string(status.st_mode)).append(" ");
    listing.append(std::to_string(status.st_mtim.tv_sec)).append(".");
    listing.append(std::to_string(status.st_mtim.tv_nsec));
    if (entry.is_symlink())
      listing.append(" -> ").append(fs::read_symlink(entry.path()).string());
    else if (entry.is_regular_file())
      listing.append(" ").append(readBytes(entry.path()));
    listing += "\n";
  }
  return listing;
}

std::vector<std::string> splitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t stop = text.find(end, start);
    if (stop == std::string::npos)
      stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

// The lines of standard error, whichever line end they have.
std::vector<std::string> reasonLines(const std::string& text) {
  std::vector<std::string> lines = splitLines(text, "\n");
  for (std::string& line : lines) {
    if (line.ends_with("\r"))
      line.pop_back();
  }
  return lines;
}

std::string bytesOf(const JsonValue& text) {
  std::optional<std::string> bytes = testing::codePage866FromUtf8(text.text);
  EXPECT_TRUE(bytes) << "not code page 866: " << text.text;
  return bytes.value_or("");
}

// A note of the JSON as the program writes it on standard error.
std::string formattedNote(const JsonValue& note) {
  const std::map<std::string, NoteKind> kinds = {{"refused", NoteKind::refused},
                                                 {"warning", NoteKind::warning},
                                                 {"cannot open", NoteKind::cannotOpen},
                                                 {"cannot write", NoteKind::cannotWrite}};
  auto kind = kinds.find(note["kind"].text);
  if (kind == kinds.end())
    return "a note of no kind: " + note["kind"].text;
  std::optional<std::uint64_t> line;
  if (!note["line"].isNull())
    line = static_cast<std::uint64_t>(note["line"].number);
  EXPECT_EQ(line.has_value(),
            kind->second == NoteKind::refused || kind->second == NoteKind::warning);
  std::string file = bytesOf(note["file"]);
  std::string text = bytesOf(note["text"]);
  std::string formatted;
  formatNote({file, line, kind->second, text}, formatted);
  return formatted;
}

std::optional<std::string> heldBy(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error))
    return std::nullopt;
  return readBytes(path);
}

// One day of the preview's JSON against the run of ostrel in `folder` that day; what the run
// wrote on standard error is added to `reasons`.
void expectSameDay(const JsonValue& day, const fs::path& folder, const ClockReading& clock,
                   std::string& reasons, const std::vector<std::string>& asUser = {}) {
  ASSERT_EQ(day["date"].text, isoDate(clock));
  ASSERT_EQ(day["hour"].number, clock.hour);
  // What each file the preview names holds before the run, by the file it denotes then.
  std::vector<fs::path> paths;
  std::map<fs::path, std::optional<std::string>> held;
  for (const JsonValue& file : day["files"].items) {
    fs::path name = folder / bytesOf(file["name"]);
    paths.push_back(file["state"].text == "failed" ? fs::path() : fs::weakly_canonical(name));
    if (!paths.back().empty() && !held.contains(paths.back()))
      held[paths.back()] = heldBy(name);
  }
  char time[64];
  std::snprintf(time, sizeof time, "%s %02u:20:00", isoDate(clock).c_str(), unsigned{clock.hour});
  fs::path here = fs::current_path();
  fs::current_path(folder);
  std::vector<std::string> launcher = asUser;
  launcher.insert(launcher.end(), {"env", "TZ=UTC0", OSTREL_FAKETIME, time});
  BinaryResult run = testing::runBinary(testing::shippedBinaryPath(), {}, launcher);
  fs::current_path(here);
  reasons += run.standardError;
  EXPECT_EQ(day["status"].number, run.exitStatus);
  std::vector<std::string> messages = splitLines(run.standardOutput, "\r\n");
  ASSERT_GE(messages.size(), 2u);
  messages.erase(messages.begin(), messages.begin() + 2);  // the banner and an empty line
  std::vector<std::string> shown;
  for (const JsonValue& message : day["messages"].items)
    shown.push_back(bytesOf(message));
  EXPECT_EQ(shown, messages);
  std::vector<std::string> notes;
  for (const JsonValue& note : day["notes"].items)
    notes.push_back(formattedNote(note));
  EXPECT_EQ(notes, reasonLines(run.standardError));
  for (std::size_t index = 0; index < paths.size(); ++index) {
    const JsonValue& file = day["files"].items[index];
    SCOPED_TRACE("file '" + bytesOf(file["name"]) + "'");
    const fs::path& path = paths[index];
    if (path.empty())
      continue;
    std::string text = bytesOf(file["text"]);
    const char* state = !held[path] ? "new" : *held[path] == text ? "unchanged" : "changed";
    EXPECT_EQ(file["state"].text, state);
    held[path] = text;
  }
  for (const auto& [path, text] : held)
    EXPECT_EQ(heldBy(path), text) << path;
}

bool haveFaketime() {
  return std::string_view(OSTREL_FAKETIME) != "";
}

// `days` days from `first` for the preview in one run, and for ostrel one run a day, each in
// a folder set up with `controlFiles`.
void expectSameDays(const Files& controlFiles, const ClockReading& first, int days) {
  TemporaryDirectory directory;
  setUpFolder("preview", controlFiles);
  setUpFolder("ostrel", controlFiles);
  const std::string untouched = snapshotOf("preview");
  char hour[8];
  std::snprintf(hour, sizeof hour, "%u", unsigned{first.hour});
  const std::vector<std::string> arguments = {"--date", isoDate(first),       "--hour", hour,
                                              "--days", std::to_string(days), "preview"};
  std::vector<std::string> json = arguments;
  json.insert(json.begin(), "--json");
  BinaryResult preview = testing::runBinary(testing::previewBinaryPath(), json);
  BinaryResult text = testing::runBinary(testing::previewBinaryPath(), arguments);
  EXPECT_EQ(preview.standardError, "");
  std::vector<JsonValue> shownDays = testing::parseJsonLines(preview.standardOutput);
  ASSERT_EQ(shownDays.size(), static_cast<std::size_t>(days)) << preview.standardOutput;
  int status = 0;
  std::string reasons;
  for (int index = 0; index < days; ++index) {
    ClockReading clock = dayAfter(first, index);
    SCOPED_TRACE(isoDate(clock) + ", hour " + hour);
    expectSameDay(shownDays[index], "ostrel", clock, reasons);
    status |= static_cast<int>(shownDays[index]["status"].number);
  }
  EXPECT_EQ(preview.exitStatus, status);
  EXPECT_EQ(text.exitStatus, status);
  EXPECT_EQ(text.standardError, reasons);
  EXPECT_EQ(snapshotOf("preview"), untouched);
}

TEST(PreviewBinary, ShowsWhatOstrelWritesForTheExamples) {
  if (!haveFaketime())
    GTEST_SKIP() << "no faketime here (Debian package faketime)";
  const Files examples = {{"dates.ctl", readBytes(kExamples / "dates.ctl")},
                          {"periods.ctl", readBytes(kExamples / "periods.ctl")}};
  std::mt19937 engine(20240601);
  for (const ClockReading& first : testing::randomDays(engine, 4))
    expectSameDays(examples, first, 3);
}

TEST(PreviewBinary, ShowsWhatOstrelWritesForRandomControlFiles) {
  if (!haveFaketime())
    GTEST_SKIP() << "no faketime here (Debian package faketime)";
  std::mt19937 engine(20261224);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const Files controlFiles = testing::randomControlFiles(engine, 25);
    const std::vector<ClockReading> days = testing::randomDays(engine, 0);
    expectSameDays(controlFiles, days[engine() % days.size()], 4);
  }
}

// A folder of nobody's where permissions decide what can be written: a folder closed to new
// files, files nobody may not write, files of root, a file with two names.
void setUpClosedFolder(const fs::path& folder) {
  const uid_t nobody = 65534;
  fs::create_directories(folder / "closed");
  writeBytes(folder / "dates.ctl",
             "\"%DPAST\",1/1/2024,open.txt\r\n\"%DPAST\",1/1/2024,closed/open.txt\r\n"
             "\"%DPAST\",1/1/2024,closed/locked.txt\r\n\"same\",1/1/2024,closed/same.txt\r\n"
             "\"%DPAST\",1/1/2024,closed/new.txt\r\n\"%DPAST\",1/1/2024,theirs.txt\r\n"
             "\"%DPAST\",1/1/2024,theirs-open.txt\r\n\"%DPAST\",1/1/2024,linked.txt\r\n");
  writeBytes(folder / "periods.ctl", "");
  const std::pair<const char*, mode_t> ofNobody[] = {{"open.txt", 0644},
                                                     {"closed/open.txt", 0644},
                                                     {"closed/locked.txt", 0444},
                                                     {"closed/same.txt", 0444},
                                                     {"linked.txt", 0444}};
  for (const auto& [name, mode] : ofNobody) {
    writeBytes(folder / name,
               std::string_view(name).ends_with("same.txt") ? "same\r\n" : "old\r\n");
    ::chmod((folder / name).c_str(), mode);
    ::chown((folder / name).c_str(), nobody, nobody);
  }
  fs::create_hard_link(folder / "linked.txt", folder / "linked-too.txt");
  writeBytes(folder / "theirs.txt", "old\r\n");
  writeBytes(folder / "theirs-open.txt", "old\r\n");
  ::chmod((folder / "theirs-open.txt").c_str(), 0666);
  ::chown(folder.c_str(), nobody, nobody);
  ::chown((folder / "closed").c_str(), nobody, nobody);
  ::chmod((folder / "closed").c_str(), 0555);
}

// Run as nobody, the preview foresees each write that permissions deny as ostrel meets it.
TEST(PreviewBinary, ForeseesWhatPermissionsDenyAsOstrelMeetsIt) {
  if (!haveFaketime() || ::geteuid() != 0 || !fs::exists("/usr/bin/setpriv"))
    GTEST_SKIP() << "needs root, to run both programs as nobody, faketime and setpriv";
  const std::vector<std::string> asNobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                             "--clear-groups"};
  TemporaryDirectory directory;
  ::chmod(".", 0755);
  setUpClosedFolder("preview");
  setUpClosedFolder("ostrel");
  const std::string untouched = snapshotOf("preview");
  BinaryResult preview = testing::runBinary(
      testing::previewBinaryPath(),
      {"--json", "--date", "2024-03-15", "--hour", "10", "--days", "2", "preview"}, asNobody);
  EXPECT_EQ(preview.exitStatus, 64);
  std::vector<JsonValue> shownDays = testing::parseJsonLines(preview.standardOutput);
  ASSERT_EQ(shownDays.size(), 2u) << preview.standardOutput << preview.standardError;
  std::string reasons;
  for (int index = 0; index < 2; ++index)
    expectSameDay(shownDays[index], "ostrel", dayAfter({2024, 3, 15, 10}, index), reasons,
                  asNobody);
  EXPECT_NE(reasons.find("closed/locked.txt: cannot open it for writing (Permission denied)"),
            std::string::npos)
      << reasons;
  EXPECT_EQ(snapshotOf("preview"), untouched);
  ::chmod("preview/closed", 0755);  // so that the folder can be removed
  ::chmod("ostrel/closed", 0755);
}

// Output names of every kind beside the control files: a regular file, a link to one, a
// folder, a FIFO, a new name and one in a missing folder.
void setUpNamesOfEveryKind() {
  writeBytes("dates.ctl",
             "\"a %DPAST\",1/1/2024,a.txt\r\n\"b\",1/1/2024,link.txt\r\n\"c\",1/1/2024,sub\r\n"
             "\"d\",1/1/2024,fifo\r\n\"e\",1/1/2024,new.txt\r\n\"f\",1/1/2024,missing/f.txt\r\n");
  writeBytes("periods.ctl", "");
  writeBytes("a.txt", "old\r\n");
  fs::create_directory("sub");
  writeBytes("sub/target.txt", "old\r\n");
  fs::create_symlink("sub/target.txt", "link.txt");
  ASSERT_EQ(::mkfifo("fifo", 0666), 0);
}

TEST(PreviewBinary, NeverOpensAFifoAndShowsWhatBecomesOfIt) {
  TemporaryDirectory directory;
  setUpNamesOfEveryKind();
  int watcher = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watcher, 0);
  ASSERT_GE(::inotify_add_watch(watcher, "fifo", IN_OPEN | IN_ACCESS), 0);
  // A preview that opened the FIFO would wait for a writer; timeout ends it then.
  const std::vector<std::string> launcher = {"timeout", "20"};
  BinaryResult json = testing::runBinary(
      testing::previewBinaryPath(), {"--json", "--date", "2024-03-15", "--hour", "10"}, launcher);
  BinaryResult text = testing::runBinary(testing::previewBinaryPath(),
                                         {"--date", "2024-03-15", "--hour", "10"}, launcher);
  char event[256];
  EXPECT_LT(::read(watcher, event, sizeof event), 0) << "the FIFO was opened";
  ::close(watcher);
  EXPECT_EQ(json.exitStatus, 64);  // sub and missing/f.txt cannot be written
  std::optional<JsonValue> day = testing::parseJson(json.standardOutput);
  ASSERT_TRUE(day) << json.standardOutput;
  std::vector<std::string> states;
  for (const JsonValue& file : (*day)["files"].items)
    states.push_back(file["name"].text + " " + file["state"].text);
  EXPECT_EQ(states,
            (std::vector<std::string>{"a.txt changed", "fifo changed", "link.txt changed",
                                      "missing/f.txt failed", "new.txt new", "sub failed"}));
  EXPECT_NE(
      text.standardOutput.find("==> fifo <== a FIFO: written only while a process reads it\n"),
      std::string::npos)
      << text.standardOutput;
}

// Opens nothing but the control files and the regular files among the outputs, and only to
// read them; creates, changes and removes nothing, not even a temporary file.
TEST(PreviewBinary, ReadsOnlyTheControlFilesAndTheRegularOutputFiles) {
  if (std::string_view(OSTREL_STRACE).empty())
    GTEST_SKIP() << "no strace here (Debian package strace)";
  TemporaryDirectory directory;
  setUpNamesOfEveryKind();
  BinaryResult traced =
      testing::runBinary(testing::previewBinaryPath(),
                         {"--changes", "--date", "2024-03-15", "--hour", "10", "--days", "2"},
                         {OSTREL_STRACE, "-f", "-qq", "-o", "../trace.txt", "-e",
                          "trace=%file,ftruncate,fchmod,fchown,fsync,fdatasync"});
  EXPECT_EQ(traced.exitStatus, 64);
  // A name is walked a folder at a time, and its file opened relative to the folder reached.
  const std::set<std::string> opened = {"dates.ctl", "periods.ctl", "a.txt", "target.txt"};
  const std::set<std::string> folders = {"sub", "missing"};
  const std::set<std::string> changing = {
      "creat",     "unlink",    "unlinkat", "rename",    "renameat", "renameat2",
      "mkdir",     "mkdirat",   "rmdir",    "link",      "linkat",   "symlink",
      "symlinkat", "chmod",     "fchmod",   "fchmodat",  "chown",    "fchown",
      "lchown",    "fchownat",  "truncate", "ftruncate", "utime",    "utimes",
      "utimensat", "futimesat", "mknod",    "mknodat",   "fsync",    "fdatasync"};
  std::string trace = readBytes("../trace.txt");
  fs::remove("../trace.txt");
  std::set<std::string> seen;
  for (const std::string& line : splitLines(trace, "\n")) {
    std::size_t start = line.find_first_not_of("0123456789 ");
    std::size_t open = line.find('(', start);
    if (start == std::string::npos || open == std::string::npos)
      continue;
    std::string call = line.substr(start, open - start);
    EXPECT_FALSE(changing.contains(call)) << line;
    if (call != "open" && call != "openat")
      continue;
    std::size_t quote = line.find('"', open);
    std::string path = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
    for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_TMPFILE"})
      EXPECT_EQ(line.find(flag), std::string::npos) << line;
    if (path.starts_with("/etc/ld.so") || path.starts_with("/lib") || path.starts_with("/usr/lib"))
      continue;  // the loader and the C library
    if (line.find("O_DIRECTORY") != std::string::npos) {
      EXPECT_TRUE(folders.contains(path)) << line;
      continue;
    }
    EXPECT_TRUE(opened.contains(path)) << line;
    seen.insert(path);
  }
  EXPECT_EQ(seen, opened);
}

}  // namespace
}  // namespace ostrel
