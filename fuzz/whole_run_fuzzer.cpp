// A whole run with the real handlers and a fixed clock on files kept in memory, one step of
// writing one output file made to fail, compared with a run worked out here line by line. The
// fake file system of the tests keeps the files, so a run costs no system call, and it fails
// any step on request as the platform's would: this target tries failing steps, and many more
// inputs a second than the one on real files (whole_run_files_fuzzer.cpp).
//
// The handlers' verdicts are taken where the run asks for them, once: asking them again here
// would cost as much as the run. The model still splits the control files by the reading
// rules itself and requires that the run handed exactly those lines over, in order, with the
// run's clock; from their verdicts follow the messages, the status and the files.
//
// Input: three fault bytes, then as whole_run_model.h describes. The first fault byte chooses
// the file that fails, by the order in which the entries first name them (0: none fails); the
// second the step (its low four bits, counted round the steps below) and whether the file is
// rewritten in place (bit 7), so that a failure while it is written leaves part of the text;
// the third after how many bytes a write fails.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "fuzz_check.h"
#include "support/fake_file_system.h"
#include "support/string_sink.h"
#include "whole_run_model.h"

namespace ostrel::fuzz {
namespace {

constexpr std::size_t kFaultBytes = 3;

// Each step with an error number a real system gives for it.
struct FailingStep {
  FileStep step;
  int code;
};
constexpr FailingStep kSteps[] = {
    {FileStep::reachFolder, ENOENT},     {FileStep::inspect, EACCES},
    {FileStep::linkRefused, EACCES},     {FileStep::fileRefused, EACCES},
    {FileStep::createTemporary, ENOSPC}, {FileStep::openInPlace, EACCES},
    {FileStep::noReader, ENXIO},         {FileStep::lock, EWOULDBLOCK},
    {FileStep::truncate, EPERM},         {FileStep::write, ENOSPC},
    {FileStep::stalled, ETIMEDOUT},      {FileStep::close, EIO},
    {FileStep::rename, EBUSY},
};

struct Fault {
  std::size_t file;  // by the order names first come, 1 and up; 0 for none
  FailingStep step;
  bool inPlace;
  std::size_t afterBytes;
};

Fault faultFromBytes(const std::uint8_t* data) {
  return {data[0], kSteps[(data[1] & 0x0F) % std::size(kSteps)], (data[1] & 0x80) != 0, data[2]};
}

std::string keep(std::string_view bytes) {
  return std::string(bytes);
}

bool sameClock(const ClockReading& one, const ClockReading& other) {
  return one.year == other.year && one.month == other.month && one.day == other.day &&
         one.hour == other.hour;
}

// One line as the run handed it to a handler, and what the handler did with it.
struct HandedLine {
  std::string line;
  bool accepted;
  bool emptyName;
  bool newName;
  bool storedLine;
  std::string name;  // the new name
  std::string lineName;
  std::string text;
};

// What the run handed to the handlers, and the fault, set on the file system once the name it
// chooses comes. Its records are kept from input to input, so that they cost no allocation.
class Recorder final : public Verdicts {
 public:
  void start(testing::FakeFileSystem& files, const Fault& fault) {
    files_ = &files;
    fault_ = fault;
    namesSeen_ = 0;
    failingKey_.reset();
    for (int file = 0; file < 2; ++file)
      recorded_[file] = taken_[file] = 0;
  }

  LineVerdict hand(int file, EntryHandler handler, const ShortText& line, const ClockReading& clock,
                   OutputCollections& output) {
    FUZZ_CHECK(sameClock(clock, kWholeRunClock));
    const std::size_t linesBefore = output.lines.size();
    const std::size_t filesBefore = output.files.size();
    LineVerdict verdict = handler(line, clock, output);
    if (recorded_[file] == lines_[file].size())
      lines_[file].emplace_back();
    HandedLine& handed = lines_[file][recorded_[file]++];
    handed.line.assign(line.view());
    handed.accepted = verdict.accepted;
    handed.emptyName = output.emptyNameGiven;
    handed.newName = output.files.size() > filesBefore;
    handed.storedLine = output.lines.size() > linesBefore;
    if (handed.newName) {
      handed.name.assign(output.files.name(static_cast<std::uint32_t>(filesBefore)));
      noteName(handed.name);
    }
    if (handed.storedLine) {
      handed.lineName.assign(output.files.name(output.lines.fileId(linesBefore)));
      handed.text.assign(output.lines.text(linesBefore));
    }
    return verdict;
  }

  LineEffect verdict(int file, std::string_view line) override {
    LineEffect effect;
    if (taken_[file] == recorded_[file]) {
      effect.handed = false;
      return effect;
    }
    const HandedLine& handed = lines_[file][taken_[file]++];
    FUZZ_CHECK(handed.line == line);
    effect.accepted = handed.accepted;
    effect.emptyName = handed.emptyName;
    if (handed.newName)
      effect.newName = handed.name;
    if (handed.storedLine) {
      effect.lineName = handed.lineName;
      effect.text = handed.text;
    }
    return effect;
  }

  bool allTaken() const { return taken_[0] == recorded_[0] && taken_[1] == recorded_[1]; }
  const std::optional<std::string>& failingKey() const { return failingKey_; }

 private:
  void noteName(const std::string& name) {
    if (++namesSeen_ != fault_.file)
      return;
    failingKey_ = testing::FakeFileSystem::keyOf(name);
    files_->fail(*failingKey_, fault_.step.step, fault_.step.code, fault_.afterBytes);
    if (fault_.inPlace)
      files_->rewriteInPlace(*failingKey_);
  }

  std::vector<HandedLine> lines_[2];
  std::size_t recorded_[2] = {0, 0};
  std::size_t taken_[2] = {0, 0};
  testing::FakeFileSystem* files_ = nullptr;
  Fault fault_{};
  std::size_t namesSeen_ = 0;
  std::optional<std::string> failingKey_;
};

// The run's handlers are plain functions, so they reach the recorder as a value of the process.
Recorder recorder;

LineVerdict handCountdown(const ShortText& line, const ClockReading& clock,
                          OutputCollections& output) {
  return recorder.hand(0, handleCountdownLine, line, clock, output);
}

LineVerdict handPeriod(const ShortText& line, const ClockReading& clock,
                       OutputCollections& output) {
  return recorder.hand(1, handlePeriodLine, line, clock, output);
}

// What the fake file system leaves of the failing file: a failure before the first byte, or
// while the bytes go out once more than `afterBytes` of them have gone, or at the end, leaves
// it as it was, but for a file rewritten in place, which holds what went out.
std::optional<std::string> failedLeaves(const Fault& fault, const std::string& text,
                                        const std::optional<std::string>& before, bool& failed) {
  const FileStep step = fault.step.step;
  const bool whileWriting = step == FileStep::write || step == FileStep::stalled;
  failed = !whileWriting || text.size() > fault.afterBytes;
  if (!failed)
    return text;
  const bool late = whileWriting || step == FileStep::close || step == FileStep::rename;
  if (!fault.inPlace || !late)
    return before;
  return whileWriting ? text.substr(0, fault.afterBytes) : text;
}

struct Model {
  ExpectedRun expected;
  Folder before;  // the files before the run: the control files
  std::set<std::string> partial;
};

Model expectRun(const ControlFile (&controls)[2], const Fault& fault) {
  Model model;
  Collected collected;
  expectControlFiles(controls, recorder, model.expected, collected);
  FUZZ_CHECK(recorder.allTaken());
  model.before = model.expected.folder;
  Folder& folder = model.expected.folder;
  // In name order, each file replaced whole: of two names for one key, the last.
  for (const std::string& name : collected.names) {
    const std::string key = testing::FakeFileSystem::keyOf(name);
    if (name.find('\0') != std::string::npos || isControlFile(key)) {
      model.expected.writerMessages.push_back("Error: Can't write to " + name + ".\r\n");
      continue;
    }
    const std::string text = textOf(collected, name);
    bool failed = false;
    std::optional<std::string> left = text;
    if (key == recorder.failingKey()) {
      const auto there = folder.find(key);
      left = failedLeaves(
          fault, text, there == folder.end() ? std::nullopt : std::optional(there->second), failed);
    }
    if (left)
      folder[key] = *left;
    else
      folder.erase(key);
    if (failed) {
      model.expected.writerMessages.push_back("Error: Can't write to " + name + ".\r\n");
      if (left && *left != text)
        model.partial.insert(key);
    }
  }
  if (!model.expected.writerMessages.empty())
    model.expected.status |= kWriteFailureStatus;
  return model;
}

}  // namespace
}  // namespace ostrel::fuzz

// A run allocates a few strings for each line it refuses; AddressSanitizer takes the stack of
// each allocation (30 frames by default, most of them libFuzzer's own) and keeps every freed
// block out of use until 256 MB more are freed, so that each allocation touches fresh pages.
// Eight frames still show where in the program a block was allocated, and 4 MB still holds
// every block one input frees; together they make this target about a third faster.
extern "C" const char* __asan_default_options() {
  return "malloc_context_size=8:quarantine_size_mb=4";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel::fuzz;
  if (size < kFaultBytes + 1)
    return 0;
  const Fault fault = faultFromBytes(data);
  const WholeRunInput input =
      readWholeRunInput(data[kFaultBytes],
                        std::string_view(reinterpret_cast<const char*>(data + kFaultBytes + 1),
                                         size - kFaultBytes - 1),
                        keep);
  // A control file made a folder is one that is not there: it cannot be opened either, with
  // the same message.
  Folder before;
  for (const ControlFile& control : input.controls) {
    if (control.present && !control.folder)
      before[control.name] = control.bytes;
  }
  ostrel::testing::FakeFileSystem files(before);
  recorder.start(files, fault);
  ostrel::testing::StringSink messages(ostrel::testing::kMessageLineEnd);
  ostrel::testing::StringSink reasons(ostrel::testing::kReasonLineEnd);
  ostrel::Console console(messages, reasons);
  ostrel::RunOptions options;
  options.memoryLimit = input.memoryLimit;
  options.threads = 1;  // as the run chooses for files this small, without asking the system
  const int status = ostrel::runOstrel(
      0, [] { return kWholeRunClock; }, files, console, {handCountdown, handPeriod}, options);
  const Model model = expectRun(input.controls, fault);
  checkRun(model.expected, input.memoryLimited, messages.written(), status, files.files(),
           model.before, model.partial);
  return 0;
}
