/*
 * Checks appendJsonString in two ways: against exact expected texts, and by parsing its result and
 * converting it back to the original bytes.
 */
#include "preview/json_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/json_reader.h"

namespace ostrel {
namespace {

std::string everyByte() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte)
    bytes.push_back(static_cast<char>(byte));
  return bytes;
}

struct Escape {
  const char* bytes;
  const char* json;
};

TEST(JsonText, EscapesWhatJsonMustAndDecodesTheRest) {
  const Escape cases[] = {
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"line\r\n", "\"line\\r\\n\""},
      {"\t\b\f", "\"\\t\\b\\f\""},
      {"\x01\x1B\x1F\x7F", "\"\\u0001\\u001B\\u001F\\u007F\""},
      {"/", "\"/\""},
      {"\xA4\xAD\xA5\xA9", "\"\xD0\xB4\xD0\xBD\xD0\xB5\xD0\xB9\""},
  };
  for (const Escape& escape : cases) {
    std::string json;
    appendJsonString(escape.bytes, json);
    EXPECT_EQ(json, escape.json) << escape.bytes;
  }
  std::string json;
  // The length is given because the table's C strings cannot carry a zero byte.
  appendJsonString(std::string("zero\0byte", 9), json);
  EXPECT_EQ(json, "\"zero\\u0000byte\"");
}

// Covers all 256 values, so two bytes decoded to the same character would be noticed: at least one
// of them could not come back as itself.
TEST(JsonText, EveryByteReadsBackAsItWas) {
  std::string json;
  appendJsonString(everyByte(), json);
  std::optional<testing::JsonValue> value = testing::parseJson(json);
  ASSERT_TRUE(value);
  EXPECT_EQ(testing::codePage866FromUtf8(value->text), everyByte());
}

}  // namespace
}  // namespace ostrel
