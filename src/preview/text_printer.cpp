/*
 * Turns the outcome of one previewed day into text: an optional date heading, the files, then the
 * messages. printDayText decides which files are shown and where blank lines go, and DayPrinter
 * writes them. Bytes of the run, file names included, pass through shown, which either keeps them
 * or converts them for a UTF-8 terminal. Notes go out through the note method between the print
 * calls, so the order of the calls is the order the reader sees.
 */
#include "preview/text_printer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "text/code_page_866.h"
#include "text/escaped_text.h"

namespace ostrel {
namespace {

// What the run would do with the file, for its heading.
std::string stateWording(const PreviewFile& file) {
  // A failure outranks the kind of file, and a special kind outranks the state.
  if (file.state == FileState::failed)
    return "cannot be written";
  std::string wording;
  if (file.kind == OutputKind::fifo)
    wording = "a FIFO: written only while a process reads it";
  else if (file.kind == OutputKind::otherFile)
    wording = "a device: written in place, and only writing tells what becomes of the bytes";
  else if (file.kind == OutputKind::ownStream)
    wording = "the run's own standard output or error: written there, after what it printed";
  else if (file.kind == OutputKind::kernelName)
    wording = "a name under /proc: written in place, where the kernel's own link leads";
  else if (file.state == FileState::created)
    wording = "would be created";
  else if (file.state == FileState::changed)
    wording = "would change";
  else
    wording = "would stay as it is";
  if (file.text && file.text->empty())
    wording += " (empty)";
  return wording;
}

// `bytes`, text in code page 866, for a UTF-8 terminal: each CR LF as LF, control bytes
// other than TAB written as \xNN.
std::string displayText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    // Unsigned, because where char is signed the byte A4 would be negative, pass for a control
    // byte below 0x20 and be escaped.
    auto value = static_cast<unsigned char>(bytes[index]);
    // Only a CR right before an LF is dropped: "Day 14" with CR LF keeps just the LF, while a CR
    // alone or at the very end falls through and is shown as \x0D.
    if (value == '\r' && index + 1 < bytes.size() && bytes[index + 1] == '\n')
      continue;
    if ((value < 0x20 && value != '\t' && value != '\n') || value == 0x7F) {
      text += "\\x";
      appendHexDigits(value, text);
      continue;
    }
    appendUtf8(codePage866Character(value), text);
  }
  return text;
}

class DayPrinter {
 public:
  DayPrinter(const TextChoices& choices, PreviewOutput& output)
      : choices_(choices), output_(output) {}

  // Bytes of the run, as they stand or for a terminal.
  std::string shown(std::string_view bytes) const {
    return choices_.raw ? std::string(bytes) : displayText(bytes);
  }

  void file(const PreviewFile& file) {
    output_.print("==> " + shown(file.name) + " <== " + stateWording(file) + "\n");
    if (!file.text)
      return;
    if (choices_.changesOnly && file.state == FileState::changed) {
      if (file.oldText)
        output_.print("--- old\n" + shown(*file.oldText));
      else if (file.oldTextError != 0)
        output_.print(std::string("--- old: cannot be read (") + systemReason(file.oldTextError) +
                      ")\n");
      output_.print("+++ new\n");
    }
    output_.print(shown(*file.text));
  }

  // The messages ostrel would print after its banner, each note after its message.
  void printed(const DayPreview& day) {
    std::size_t messages = 0;
    for (const auto& entry : day.printed) {
      if (const RecordedNote* note = std::get_if<RecordedNote>(&entry)) {
        output_.note(note->view());
        continue;
      }
      // Only messages are counted, so a note among the banner lines is still passed on.
      if (messages++ < kBannerLines)
        continue;
      output_.print(shown(std::get<std::string>(entry)) + (choices_.raw ? "\r\n" : "\n"));
    }
  }

 private:
  const TextChoices& choices_;
  PreviewOutput& output_;
};

}  // namespace

void printDayText(const DayPreview& day, std::size_t index, const TextChoices& choices,
                  PreviewOutput& output) {
  DayPrinter printer(choices, output);
  bool onlyChanges = choices.changesOnly || choices.severalDays;
  if (choices.severalDays) {
    char hour[16];
    // An hour of 5 gives " 05:00". The braces make the conversion to the unsigned that %02u
    // expects one that cannot narrow.
    std::snprintf(hour, sizeof hour, " %02u:00", unsigned{day.clock.hour});
    output.print((index > 0 ? "\n=== " : "=== ") + isoDate(day.clock) + hour + " ===\n");
  }
  bool anyFile = false;
  for (const PreviewFile& file : day.files) {
    if (onlyChanges && !file.changes())
      continue;
    printer.file(file);
    anyFile = true;
  }
  // Has to agree with the count in printed: notes do not count, and only a message past the banner
  // does. count_if returns a signed number, hence the cast.
  bool anyMessage = std::count_if(day.printed.begin(), day.printed.end(), [](const auto& entry) {
                      return std::holds_alternative<std::string>(entry);
                    }) > static_cast<std::ptrdiff_t>(kBannerLines);
  if (!choices.severalDays && anyFile && anyMessage)
    output.print("\n");
  printer.printed(day);
}

}  // namespace ostrel
