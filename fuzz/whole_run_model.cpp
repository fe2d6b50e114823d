/*
 * Turns a fuzz input into two control files, predicts line by line what a run on them must print
 * and leave behind, and compares a finished run with that prediction. A caller first splits its
 * input with `readWholeRunInput`, then lets `expectControlFiles` fill an `ExpectedRun` and a
 * `Collected`. From the collected names and lines it works out the output files with `textOf`,
 * adding writer messages and status bits of its own. `checkRun` comes last and needs all of that
 * in place. What a line does is learned through the `Verdicts` interface, so the same reading code
 * serves both recorded verdicts and handlers asked anew.
 */
#include "whole_run_model.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <limits>

#include "driver/run.h"
#include "entries/countdown_entry.h"
#include "entries/period_entry.h"
#include "fuzz_check.h"
#include "output/output_collections.h"
#include "support/banner.h"

namespace ostrel::fuzz {
namespace {

constexpr std::string_view kSeparator = "\n====\n";
using ostrel::testing::kBanner;
constexpr std::string_view kOutOfMemory = "Out of memory: no output file was written.\r\n";
constexpr ClockReading kClock = kWholeRunClock;

// The lines of a control file by the reading rules: CR LF, LF or CR end a line, SUB ends the
// file, a byte-order mark at the start is skipped. The lines are whole; the handler sees their
// first 255 bytes.
std::vector<std::string_view> splitLines(std::string_view bytes) {
  // Empty lines are kept, because a refusal message counts them: "a\r\n\nb" gives "a", "" and "b".
  // A line end at the very end of the file starts no further line, and an empty file gives none.
  std::vector<std::string_view> lines;
  std::size_t position = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (position < bytes.size() && bytes[position] != '\x1A') {
    std::size_t end = bytes.find_first_of(std::string_view("\r\n\x1A", 3), position);
    if (end == std::string_view::npos)
      end = bytes.size();
    lines.emplace_back(bytes.substr(position, end - position));
    // Text in front of a SUB still counts as a line, though no line end follows it.
    if (end == bytes.size() || bytes[end] == '\x1A')
      break;
    position = end + 1;
    // CR LF is one line end; without this step the LF would count as an extra empty line and shift
    // every later line number.
    if (bytes[end] == '\r' && position < bytes.size() && bytes[position] == '\n')
      ++position;
  }
  return lines;
}

void addControlMessage(ExpectedRun& expected, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts)
    expected.controlMessages.append(part);
  expected.controlMessageEnds.push_back(expected.controlMessages.size());
}

// The lines of one control file through `verdicts`. A refused line adds nothing.
void readControl(const ControlFile& control, int file, Verdicts& verdicts, const char* refusalText,
                 int refusalFlag, int openFailureValue, ExpectedRun& expected, Collected& collected,
                 bool& stopped) {
  if (!control.present || control.folder) {
    addControlMessage(expected, {"Can't open ", control.name, ".\r\n"});
    // Status bits are joined with OR, so the failures of both files show in one status: 8 and 16
    // give 24.
    expected.status |= openFailureValue;
    return;
  }
  const std::vector<std::string_view> lines = splitLines(control.bytes);
  for (std::size_t index = 0; index < lines.size() && !stopped; ++index) {
    const std::string_view line = lines[index];
    if (line.empty() || line[0] == ';')
      continue;
    // Past byte 255 only spaces may follow, or the file name would be cut.
    const bool cutName = line.size() > 255 && line.find_first_not_of(' ', 255) != line.npos;
    // A default `LineEffect` is handed over but not accepted, so a cut name is refused here
    // without asking `verdicts`; a recorder thus keeps in step with the run. With 255 bytes of
    // text and 45 spaces the line is still handed over, while a letter at index 255 refuses it.
    const LineEffect effect = cutName ? LineEffect() : verdicts.verdict(file, line.substr(0, 255));
    if (!effect.handed) {
      // The caller passes the same flag for the second file, so none of its lines is read either.
      // If that file can't be opened, its message is still added, which does no harm: a run out of
      // memory has to match only a beginning of the messages.
      stopped = true;
      return;
    }
    if (!effect.accepted) {
      FUZZ_CHECK(!effect.newName && !effect.lineName);
      char number[24];
      // The number counts from 1 and includes blank and comment lines: in ";x\n\nbad" the refused
      // line is number 3.
      const int length = std::snprintf(number, sizeof number, "%zu", index + 1);
      addControlMessage(
          expected, {refusalText, std::string_view(number, length), " in ", control.name, ".\r\n"});
      expected.status |= refusalFlag;
      continue;
    }
    collected.emptyName = collected.emptyName || effect.emptyName;
    if (effect.newName)
      FUZZ_CHECK(collected.names.emplace(*effect.newName).second);
    if (effect.lineName) {
      // A line may only go to a name given by this entry or an earlier one, so the name has to be
      // added before this check.
      FUZZ_CHECK(collected.names.count(std::string(*effect.lineName)) == 1);
      collected.lines.emplace_back(*effect.lineName, effect.text);
    }
  }
}

// Each line through its handler, into collections of its own for both files, as the run's:
// what a line adds shows as what grows.
class AskedVerdicts final : public Verdicts {
 public:
  LineEffect verdict(int file, std::string_view line) override {
    OutputCollections& seen = seen_;
    const std::size_t linesBefore = seen.lines.size();
    const std::size_t filesBefore = seen.files.size();
    const EntryHandler handler = file == 0 ? handleCountdownLine : handlePeriodLine;
    LineEffect effect;
    effect.accepted = handler(ShortText(line), kClock, seen).accepted;
    // At most one name and one line may be added per entry; this is what makes the counts taken
    // before the call the indexes of the new items below.
    FUZZ_CHECK(seen.files.size() <= filesBefore + 1 && seen.lines.size() <= linesBefore + 1);
    effect.emptyName = seen.emptyNameGiven;
    if (seen.files.size() > filesBefore)
      effect.newName = seen.files.name(static_cast<std::uint32_t>(filesBefore));
    if (seen.lines.size() > linesBefore) {
      effect.lineName = seen.files.name(seen.lines.fileId(linesBefore));
      effect.text = seen.lines.text(linesBefore);
    }
    return effect;
  }

 private:
  // Must stay declared before `seen_`, which is constructed from it and has to be destroyed first.
  MemoryBudget budget_;
  OutputCollections seen_{budget_};
};

bool isLineNumberMessage(std::string_view line, std::string_view front, std::string_view back) {
  // The length test comes first: it keeps front and back from overlapping and leaves at least one
  // byte for `number[0]`.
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
    // The search above stops at the first CR LF pair, so a lone CR or LF can still sit inside the
    // line.
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    written.remove_prefix(end + 2);
    // Only the form is judged here; whether the right names and numbers appear is left to the
    // exact comparison in `checkRun`.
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
  // This also guarantees that the search in the loop finds a pair each time, since the remaining
  // text still ends with one.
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
  // Taken as unsigned, so that a byte from 128 up prints as two hex digits and not as a
  // sign-extended number. The backslash is escaped too, which keeps the report unambiguous.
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

}  // namespace

WholeRunInput readWholeRunInput(std::uint8_t flags, std::string_view files,
                                std::string (*prepare)(std::string_view)) {
  // Only the first separator splits; later ones belong to "periods.ctl". With none, everything
  // goes to "dates.ctl" and "periods.ctl" is empty but still present.
  const std::size_t split = std::min(files.find(kSeparator), files.size());
  const std::string_view periods =
      split < files.size() ? files.substr(split + kSeparator.size()) : std::string_view();
  const int limitExponent = flags >> 4;
  // For example, flags 0x32 leave "periods.ctl" out and limit memory to 2^(5 + 2 x 3) = 2048
  // bytes.
  return {{{"dates.ctl", (flags & 1) == 0, (flags & 4) != 0, prepare(files.substr(0, split))},
           {"periods.ctl", (flags & 2) == 0, (flags & 8) != 0, prepare(periods)}},
          limitExponent == 0 ? std::numeric_limits<std::size_t>::max()
                             : std::size_t{1} << (5 + 2 * limitExponent),
          limitExponent != 0};
}

std::unique_ptr<Verdicts> askHandlers() {
  return std::make_unique<AskedVerdicts>();
}

void expectControlFiles(const ControlFile (&controls)[2], Verdicts& verdicts, ExpectedRun& expected,
                        Collected& collected) {
  bool stopped = false;  // a line never handed over ends the reading of both files
  for (const ControlFile& control : controls) {
    if (control.present && !control.folder)
      expected.folder[control.name] = control.bytes;
  }
  // "dates.ctl" has to be read first: both files share `collected`, so a name it gives is no
  // longer new in "periods.ctl", and its messages come first.
  readControl(controls[0], 0, verdicts, "Wrong format or date at line ", 2, 8, expected, collected,
              stopped);
  readControl(controls[1], 1, verdicts, "Wrong format or period at line ", 4, 16, expected,
              collected, stopped);
  // One message however many entries gave an empty name, and ahead of those the caller adds for
  // named files. No status bit is set here; that is left to the caller.
  if (collected.emptyName)
    expected.writerMessages.push_back("Error: Can't write to .\r\n");
}

// A name without lines gives an empty text, not a failure.
std::string textOf(const Collected& collected, const std::string& name) {
  std::string content;
  for (const auto& [lineName, text] : collected.lines) {
    if (lineName == name)
      content += text + "\r\n";
  }
  return content;
}

void checkRun(const ExpectedRun& expected, bool memoryLimited, const std::string& written,
              int status, const Folder& folder, const Folder& untouched,
              const std::set<std::string>& partial) {
  // 32 alone, or the sum of some of 2, 4, 8, 16 and 64.
  FUZZ_CHECK(status == kOutOfMemoryStatus || (status & ~0x5E) == 0);
  checkMessageForms(written);
  for (const auto& [path, content] : folder) {
    if (!isControlFile(path) && partial.count(path) == 0)
      checkOutputFileForm(content);
  }
  // Without a memory limit, status 32 gets no special treatment and has to pass the exact
  // comparison below.
  if (memoryLimited && status == kOutOfMemoryStatus) {
    // The run stops at the line that found no memory and touches no output file.
    FUZZ_CHECK(folder == untouched);
    // Some of the control-file messages, up to the end of one, and then the out-of-memory line.
    const std::string_view before(written);
    FUZZ_CHECK(before.starts_with(kBanner) && before.ends_with(kOutOfMemory));
    const std::string_view printed =
        before.substr(kBanner.size(), before.size() - kBanner.size() - kOutOfMemory.size());
    const std::vector<std::size_t>& ends = expected.controlMessageEnds;
    // If the messages end at 30 and 70, a printed part of 0, 30 or 70 bytes passes, and one of 35
    // fails as cut in the middle.
    const bool printedBefore =
        std::string_view(expected.controlMessages).starts_with(printed) &&
        (printed.empty() || std::find(ends.begin(), ends.end(), printed.size()) != ends.end());
    FUZZ_CHECK(printedBefore);
    return;
  }
  FUZZ_CHECK(status == expected.status);
  const std::string expectedOutput =
      std::string(kBanner) + expected.controlMessages +
      joined(expected.writerMessages, expected.writerMessages.size());
  // Shown ahead of the check, so that both texts are already reported if the check ends the
  // process.
  if (written != expectedOutput)
    showDifference("standard output", written, expectedOutput);
  FUZZ_CHECK(written == expectedOutput);
  if (folder != expected.folder)
    showDifference("folder", describe(folder), describe(expected.folder));
  // Whole maps are compared, so a missing or an extra file fails as well as wrong bytes.
  FUZZ_CHECK(folder == expected.folder);
}

}  // namespace ostrel::fuzz
