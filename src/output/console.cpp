#include "output/console.h"

#include "text/escaped_text.h"

namespace ostrel {
namespace {

// Room for the longest note about an output file: a name, escaped, the failing step and the
// system's reason.
constexpr std::size_t kNoteRoom = 4096;

}  // namespace

std::string_view formatNote(const Note& note, std::string& line) {
  // The name is escaped for the terminal, within the room the line already has.
  line.resize(kMostEscapedBytes * note.file.size());
  line.resize(escapeText(note.file, line.data(), line.size()));
  if (note.line) {
    line.push_back(':');
    line.append(std::to_string(*note.line));
  }
  line.append(": ");
  line.append(note.text);
  return line;
}

NoteLines::NoteLines(LineSink& lines) : lines_(lines) {
  line_.reserve(kNoteRoom);
}

}  // namespace ostrel
