#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::testing {

struct JsonMember;

/// A JSON value as read, for tests of what the preview prints. Strings are kept in UTF-8.
struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool truth = false;
  std::int64_t number = 0;  // whole numbers only
  std::string text;
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in the order written

  /// The member named `key`; a null value when there is none.
  const JsonValue& operator[](std::string_view key) const;
  bool isNull() const { return kind == Kind::null; }
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

/// The one value `text` holds, spaces around it allowed; nothing when it is not exactly one
/// well-formed value (whole numbers only).
std::optional<JsonValue> parseJson(std::string_view text);

/// The values of JSON lines, each ended by LF; none at all when a line is not exactly one value,
/// so that a check of their number fails.
std::vector<JsonValue> parseJsonLines(std::string_view text);

/// UTF-8 text encoded in code page 866, by the preview's own table read backwards; nothing
/// when a character has no byte there or the text is not well-formed UTF-8.
std::optional<std::string> codePage866FromUtf8(std::string_view text);

}  // namespace ostrel::testing
