/*
 * Builds the JSON object for one previewed day by appending to a single string, piece by piece.
 * Messages and notes share the list day.printed, so two passes go over it, each picking out its
 * own kind and keeping its order. Texts from the run go through appendJsonString; the fixed words,
 * numbers and date are added as they are, since they hold nothing to escape.
 */
#include "preview/json_printer.h"

#include "preview/json_text.h"

namespace ostrel {
namespace {

const char* stateName(FileState state) {
  switch (state) {
    case FileState::created:
      return "new";
    case FileState::changed:
      return "changed";
    case FileState::unchanged:
      return "unchanged";
    default:
      return "failed";
  }
}

const char* kindName(NoteKind kind) {
  switch (kind) {
    case NoteKind::refused:
      return "refused";
    case NoteKind::warning:
      return "warning";
    case NoteKind::cannotOpen:
      return "cannot open";
    default:
      return "cannot write";
  }
}

// The counter moves only on messages, so notes printed between banner lines do not shift the cut.
// If kBannerLines were 2, the third message would raise it to 3 and go in without a comma, and the
// fourth would raise it to 4 and get one.
void appendMessages(const DayPreview& day, std::string& json) {
  json += "\"messages\": [";
  std::size_t messages = 0;
  for (const auto& line : day.printed) {
    const std::string* message = std::get_if<std::string>(&line);
    if (message == nullptr || messages++ < kBannerLines)
      continue;
    if (messages > kBannerLines + 1)
      json += ", ";
    appendJsonString(*message, json);
  }
  json += "]";
}

void appendFiles(const DayPreview& day, bool changesOnly, std::string& json) {
  json += "\"files\": [";
  // Cleared only when a file is really added, so files skipped by changesOnly leave no stray
  // comma.
  bool first = true;
  for (const PreviewFile& file : day.files) {
    if (changesOnly && !file.changes())
      continue;
    json += first ? "{\"name\": " : ", {\"name\": ";
    first = false;
    appendJsonString(file.name, json);
    json += ", \"state\": \"";
    json += stateName(file.state);
    json += "\", \"text\": ";
    // A missing text becomes null, which keeps it apart from an empty file's "".
    if (file.text)
      appendJsonString(*file.text, json);
    else
      json += "null";
    json += "}";
  }
  json += "]";
}

void appendNotes(const DayPreview& day, std::string& json) {
  json += "\"notes\": [";
  bool first = true;
  for (const auto& line : day.printed) {
    const RecordedNote* note = std::get_if<RecordedNote>(&line);
    if (note == nullptr)
      continue;
    json += first ? "{\"file\": " : ", {\"file\": ";
    first = false;
    appendJsonString(note->file, json);
    json += ", \"line\": ";
    json += note->line ? std::to_string(*note->line) : "null";
    json += ", \"kind\": \"";
    json += kindName(note->kind);
    json += "\", \"text\": ";
    appendJsonString(note->text, json);
    json += "}";
  }
  json += "]";
}

}  // namespace

std::string jsonOfDay(const DayPreview& day, bool changesOnly) {
  std::string json = "{\"date\": \"";
  json += isoDate(day.clock);
  json += "\", \"hour\": " + std::to_string(day.clock.hour);
  json += ", \"status\": " + std::to_string(day.status) + ", ";
  appendMessages(day, json);
  json += ", ";
  appendFiles(day, changesOnly, json);
  json += ", ";
  appendNotes(day, json);
  json += "}\n";
  return json;
}

}  // namespace ostrel
