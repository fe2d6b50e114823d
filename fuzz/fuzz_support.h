#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/date_field.h"
#include "entries/entry_handler.h"
#include "fuzz_check.h"
#include "output/output_collections.h"

namespace ostrel::fuzz {

/// Bytes 0 to 7 give year, month, day and hour (16 bits each, little-endian); byte 8 chooses
/// whether they stand as they are (even) or are folded into real dates and hours (odd), so
/// that both the clock of a real run and any 16-bit values are tried.
constexpr std::size_t kClockBytes = 9;
ClockReading clockFromBytes(const std::uint8_t* data);

/// The value of an integer field, or nullopt when it reads as none.
std::optional<std::int32_t> integerValue(std::string_view text);
/// The values of a date field, or nullopt when it reads as none.
std::optional<DateFields> dateValue(std::string_view text);

/// The input of a line handler target: the clock from the first bytes, the line from the rest.
/// Bit 1 of byte 8 (`common`) has the line targets build a line of the common shape from those
/// bytes instead.
struct LineInput {
  ClockReading clock;
  std::string_view bytes;
  bool common;
};

/// The file names of the lines of the common shape that the line targets build.
inline constexpr std::string_view kCommonLineNames[] = {"a.txt", " b.txt ", "c d.txt", "",
                                                        "n ;note"};
/// Nothing for an input too short for the clock or with a line longer than 255 bytes.
std::optional<LineInput> lineInputFromBytes(const std::uint8_t* data, std::size_t size);

/// The bytes of `text` without the spaces (byte 32 only) at both ends.
std::string_view trimSpaceBytes(std::string_view text);

/// The upper-cased ASCII letters of `text`, for macro tests: true when `name` occurs in it.
bool holdsMacro(std::string_view text, std::string_view name);

/// A percent text: [0-9]+\.[0-9][0-9]
bool isPercentText(std::string_view text);

/// What the checks compare before and after a handler call.
struct CollectionsShape {
  std::size_t lines;
  std::size_t files;
  bool emptyNameGiven;
};
CollectionsShape shapeOf(const OutputCollections& output);
bool operator==(const CollectionsShape& a, const CollectionsShape& b);

/// Collections that already hold a few names, so that a line for a name already
/// there is tried as well as one for a new name.
void addEarlierEntries(OutputCollections& output);

/// True when the set holds `name`.
bool holdsFile(const OutputFileSet& files, std::string_view name);

/// Every stored line is 1 to 255 bytes and names a file of the set; every name is 1 to 255 bytes.
void checkCollections(const OutputCollections& output);

/// After an accepted entry with the given file name: exactly one addOutputLine call, seen as
/// the name registered (or the empty-name flag raised) and at most one more line, stored for
/// that name. `nameKnown` tells whether the set held the name before. Returns the added line.
std::optional<std::string_view> checkOneRegistration(const OutputCollections& output,
                                                     const CollectionsShape& before,
                                                     std::string_view fileName, bool nameKnown);

/// The bytes of an input read one at a time as choices, 0 past their end.
class Choices {
 public:
  explicit Choices(std::string_view bytes) : bytes_(bytes) {}
  unsigned next() { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : 0; }
  /// One of `pieces`, by the next byte.
  template <std::size_t N>
  std::string_view pick(const std::string_view (&pieces)[N]) {
    return pieces[next() % N];
  }
  /// The template of a line: a count of pieces by the next byte (below 12), then the pieces.
  template <std::size_t N>
  std::string pattern(const std::string_view (&pieces)[N]) {
    std::string text;
    for (unsigned count = next() % 12; count > 0; --count)
      text += pick(pieces);
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

/// Where `walk` takes the line, `full` accepts it without a warning and stores the same, on
/// collections that hold the earlier entries.
void checkWalkAgainstFullWay(const ShortText& line, const ClockReading& clock, OneWalk walk,
                             EntryHandler full);

}  // namespace ostrel::fuzz
