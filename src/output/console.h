#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

/// Where lines of the run go, one at a time; the sink ends each as its stream's lines end.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void writeLine(std::string_view text) = 0;
  virtual void flush() {}
};

/// What a note for a person is about.
enum class NoteKind : std::uint8_t {
  refused,      // a control-file line that was refused, or the command line
  warning,      // a line or file that is accepted but probably not what was meant
  cannotOpen,   // a control file that cannot be opened or read
  cannotWrite,  // an output file that cannot be written
};

/// A reason or a warning, kept in its parts until a sink writes it.
struct Note {
  std::string_view file;              // the control file or the output file it is about
  std::optional<std::uint64_t> line;  // the line of a control file, when it is about one
  NoteKind kind;
  std::string_view text;
};

/// Where the notes of the run go, one at a time.
class NoteSink {
 public:
  virtual ~NoteSink() = default;
  virtual void writeNote(const Note& note) = 0;
  virtual void flush() {}
};

/// `note` as one line, "dates.ctl:7: text" or "year.txt: text" as compilers write theirs, its
/// file name escaped as escapeText writes it, in `line`, whose room is used again from one note
/// to the next.
std::string_view formatNote(const Note& note, std::string& line);

/// Writes each note as the line formatNote makes of it. Its room for a line is taken once, so
/// that notes about output files cost no allocation while the files are written.
class NoteLines final : public NoteSink {
 public:
  explicit NoteLines(LineSink& lines);
  void writeNote(const Note& note) override { lines_.writeLine(formatNote(note, line_)); }
  void flush() override { lines_.flush(); }

 private:
  LineSink& lines_;
  std::string line_;
};

/// Standard output for the messages, standard error for the reasons and warnings that help a
/// person. A reason is written right after its message and both are flushed, so that a
/// terminal or `2>&1` shows each reason under its message.
class Console {
 public:
  Console(LineSink& messages, NoteSink& notes) : messages_(messages), notes_(notes) {}
  /// The notes written to `reasons` as lines.
  Console(LineSink& messages, LineSink& reasons)
      : messages_(messages), ownLines_(reasons), notes_(*ownLines_) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void message(std::string_view text) { messages_.writeLine(text); }
  void report(std::string_view message, const Note& reason) {
    messages_.writeLine(message);
    messages_.flush();
    warn(reason);
  }
  void flush() {
    messages_.flush();
    notes_.flush();
  }
  void warn(const Note& note) {
    notes_.writeNote(note);
    notes_.flush();
  }

 private:
  LineSink& messages_;
  std::optional<NoteLines> ownLines_;
  NoteSink& notes_;
};

}  // namespace ostrel
