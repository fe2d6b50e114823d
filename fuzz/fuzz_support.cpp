/*
 * Turns raw fuzz bytes into a clock reading and a line, and checks what a line handler leaves in
 * the output collections. A target seeds the collections with addEarlierEntries, takes a shapeOf
 * snapshot, runs the handler and then compares against that snapshot, so the snapshot has to come
 * before the handler. The checks end in FUZZ_CHECK, while the input helpers report unusable bytes
 * as an empty optional.
 */
#include "fuzz_support.h"

#include "text/integer_field.h"

#include <string>

namespace ostrel::fuzz {
namespace {

// Low byte first, whatever the machine's byte order: EA 07 gives 0x07EA, 2026.
std::uint16_t readUint16(const std::uint8_t* data) {
  return static_cast<std::uint16_t>(data[0] | (data[1] << 8));
}

unsigned char upperCased(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 32) : byte;
}

}  // namespace

std::optional<std::int32_t> integerValue(std::string_view text) {
  IntegerField field = parseIntegerField(text);
  return field.problem == NumberProblem::none ? std::optional<std::int32_t>(field.value)
                                              : std::nullopt;
}

std::optional<DateFields> dateValue(std::string_view text) {
  DateField field = parseDateField(text);
  return field.problem == DateProblem::none ? std::optional<DateFields>(field.date) : std::nullopt;
}

// Reads nine bytes, so the caller checks the size first. With bit 0 of the ninth clear, the fields
// stay raw and may be impossible, such as month 0 or hour 65535.
ClockReading clockFromBytes(const std::uint8_t* data) {
  ClockReading clock{readUint16(data), readUint16(data + 2), readUint16(data + 4),
                     readUint16(data + 6)};
  if ((data[8] & 1) == 0)
    return clock;
  // Folds each field into its usual range: a raw year 2026 becomes 1900 + 26 = 1926. The day goes
  // up to 31 in every month, so 31 February still occurs.
  clock.year = static_cast<std::uint16_t>(1900 + clock.year % 250);
  clock.month = static_cast<std::uint16_t>(1 + clock.month % 12);
  clock.day = static_cast<std::uint16_t>(1 + clock.day % 31);
  clock.hour = static_cast<std::uint16_t>(clock.hour % 24);
  return clock;
}

// The upper limit keeps the line within what a ShortText holds; a line of no bytes is allowed. The
// returned view points into `data` and must not outlive it.
std::optional<LineInput> lineInputFromBytes(const std::uint8_t* data, std::size_t size) {
  if (size < kClockBytes || size > kClockBytes + ShortText::kCapacity)
    return std::nullopt;
  return LineInput{
      clockFromBytes(data),
      std::string_view(reinterpret_cast<const char*>(data + kClockBytes), size - kClockBytes),
      (data[8] & 2) != 0};
}

std::string_view trimSpaceBytes(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

// Only `text` is raised to capitals, so `name` must be given in capitals. A longer word counts
// too: "%dtokens" holds "%DTOKEN".
bool holdsMacro(std::string_view text, std::string_view name) {
  std::string upper(text);
  for (char& byte : upper)
    byte = static_cast<char>(upperCased(static_cast<unsigned char>(byte)));
  return upper.find(name) != std::string::npos;
}

bool isPercentText(std::string_view text) {
  // The length test comes first because size() - 3 would wrap around on shorter text. "0.00" is
  // the shortest that passes; "12.5" fails, having '2' third from the end.
  if (text.size() < 4 || text[text.size() - 3] != '.')
    return false;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (index != text.size() - 3 && (text[index] < '0' || text[index] > '9'))
      return false;
  }
  return true;
}

CollectionsShape shapeOf(const OutputCollections& output) {
  return {output.lines.size(), output.files.size(), output.emptyNameGiven};
}

// Compares counts and the flag only; a changed text or name of equal count goes unnoticed.
bool operator==(const CollectionsShape& a, const CollectionsShape& b) {
  return a.lines == b.lines && a.files == b.files && a.emptyNameGiven == b.emptyNameGiven;
}

void addEarlierEntries(OutputCollections& output) {
  const char* const names[] = {"f.txt", "x.txt", "year.txt", "a"};
  // The call stands inside the check, so FUZZ_CHECK must evaluate its argument in every build. The
  // empty text registers the name without storing a line.
  for (const char* name : names)
    FUZZ_CHECK(addOutputLine(ShortText(), ShortText(name), output));
}

bool holdsFile(const OutputFileSet& files, std::string_view name) {
  for (std::uint32_t id = 0; id < files.size(); ++id) {
    if (files.name(id) == name)
      return true;
  }
  return false;
}

void checkCollections(const OutputCollections& output) {
  for (std::size_t index = 0; index < output.lines.size(); ++index) {
    std::string_view text = output.lines.text(index);
    FUZZ_CHECK(!text.empty() && text.size() <= ShortText::kCapacity);
    FUZZ_CHECK(output.lines.fileId(index) < output.files.size());
  }
  for (std::uint32_t id = 0; id < output.files.size(); ++id) {
    std::string_view name = output.files.name(id);
    FUZZ_CHECK(!name.empty() && name.size() <= ShortText::kCapacity);
  }
}

// `nameKnown` must be found before the handler runs, since afterwards the name is present either
// way. With four files before, a new name must give five and a known one four. The returned text
// is a view into `output`.
std::optional<std::string_view> checkOneRegistration(const OutputCollections& output,
                                                     const CollectionsShape& before,
                                                     std::string_view fileName, bool nameKnown) {
  CollectionsShape after = shapeOf(output);
  if (fileName.empty()) {
    // The empty name keeps nothing but the flag that the writer reports.
    FUZZ_CHECK(after.emptyNameGiven);
    FUZZ_CHECK(after.lines == before.lines && after.files == before.files);
    return std::nullopt;
  }
  FUZZ_CHECK(after.emptyNameGiven == before.emptyNameGiven);
  FUZZ_CHECK(holdsFile(output.files, fileName));
  FUZZ_CHECK(after.files == before.files + (nameKnown ? 0 : 1));
  FUZZ_CHECK(after.lines == before.lines || after.lines == before.lines + 1);
  if (after.lines == before.lines)
    return std::nullopt;
  std::size_t last = after.lines - 1;
  FUZZ_CHECK(output.files.name(output.lines.fileId(last)) == fileName);
  return output.lines.text(last);
}

void checkWalkAgainstFullWay(const ShortText& line, const ClockReading& clock, OneWalk walk,
                             EntryHandler full) {
  // Each way gets its own budget and equally seeded collections, so neither sees what the other
  // stored.
  MemoryBudget walkBudget;
  OutputCollections walked(walkBudget);
  addEarlierEntries(walked);
  const std::optional<LineVerdict> taken = walk(line, clock, walked);
  if (!taken)
    return;
  FUZZ_CHECK(taken->accepted && taken->warnings.empty() && !taken->outOfMemory);
  MemoryBudget fullBudget;
  OutputCollections fully(fullBudget);
  addEarlierEntries(fully);
  const LineVerdict verdict = full(line, clock, fully);
  FUZZ_CHECK(verdict.accepted && verdict.warnings.empty());
  // Equal shapes also make every index of the loop below valid in `walked`.
  FUZZ_CHECK(shapeOf(walked) == shapeOf(fully));
  for (std::size_t index = 0; index < fully.lines.size(); ++index)
    FUZZ_CHECK(walked.lines.text(index) == fully.lines.text(index));
}

}  // namespace ostrel::fuzz
