/*
 * Parses JSON by recursive descent and turns UTF-8 text back into code page 866. Reader walks one
 * view with position_: next looks at the first byte and hands over to the method for that kind of
 * value, and array and object call next again for what they hold. Failure is an empty optional, or
 * false from string, and passes straight up, so position_ and partly filled values mean nothing
 * after it. parseJsonLines runs a new Reader on each line.
 */
#include "support/json_reader.h"

#include <algorithm>
#include <map>

#include "text/code_page_866.h"

namespace ostrel::testing {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> whole() {
    std::optional<JsonValue> value = next();
    skipSpaces();
    // The position must have reached the end, so "1 2" is refused though its first value is read.
    if (!value || position_ != text_.size())
      return std::nullopt;
    return value;
  }

 private:
  void skipSpaces() {
    while (position_ < text_.size() &&
           std::string_view(" \t\r\n").find(text_[position_]) != std::string_view::npos)
      ++position_;
  }
  bool take(std::string_view word) {
    if (text_.substr(position_, word.size()) != word)
      return false;
    position_ += word.size();
    return true;
  }

  std::optional<JsonValue> next() {
    skipSpaces();
    JsonValue value;
    if (take("null"))
      return value;
    if (take("true") || take("false")) {
      value.kind = JsonValue::Kind::boolean;
      value.truth = text_[position_ - 2] == 'u';  // "true" ends "ue", "false" "se"
      return value;
    }
    if (position_ >= text_.size())
      return std::nullopt;
    char first = text_[position_];
    if (first == '"') {
      value.kind = JsonValue::Kind::string;
      return string(value.text) ? std::optional(value) : std::nullopt;
    }
    if (first == '[')
      return array();
    if (first == '{')
      return object();
    return number();
  }

  // Takes digits only, so "1.5" stops at the point and the caller refuses what is left. A byte
  // that starts no value also ends up here, and is refused for want of a digit, as a lone "-" is.
  std::optional<JsonValue> number() {
    JsonValue value;
    value.kind = JsonValue::Kind::number;
    bool negative = take("-");
    std::size_t start = position_;
    while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9')
      value.number = value.number * 10 + (text_[position_++] - '0');
    if (position_ == start)
      return std::nullopt;
    value.number = negative ? -value.number : value.number;
    return value;
  }

  // Adds one digit to value: "0416" goes 0, 4, 65, 1046. After a false return value is
  // meaningless, since npos has been added in.
  static bool hexDigit(char digit, unsigned& value) {
    std::string_view digits = "0123456789ABCDEF";
    std::size_t found = digits.find(static_cast<char>(digit >= 'a' ? digit - 32 : digit));
    value = value * 16 + static_cast<unsigned>(found);
    return found != std::string_view::npos;
  }

  bool string(std::string& into) {
    ++position_;  // the opening quote
    while (position_ < text_.size()) {
      char byte = text_[position_++];
      if (byte == '"')
        return true;
      // The cast matters where char is signed: bytes of 0x80 and up, as UTF-8 has, would be
      // negative there and be refused as control characters.
      if (static_cast<unsigned char>(byte) < 0x20)
        return false;
      if (byte != '\\') {
        into.push_back(byte);
        continue;
      }
      if (position_ >= text_.size())
        return false;
      char escaped = text_[position_++];
      std::string_view plain = "\"\\/bfnrt";
      std::string_view meant = "\"\\/\b\f\n\r\t";
      if (std::size_t index = plain.find(escaped); index != std::string_view::npos) {
        into.push_back(meant[index]);
        continue;
      }
      unsigned character = 0;
      if (escaped != 'u' || position_ + 4 > text_.size())
        return false;
      for (int digit = 0; digit < 4; ++digit) {
        if (!hexDigit(text_[position_++], character))
          return false;
      }
      appendUtf8(character, into);
    }
    return false;
  }

  std::optional<JsonValue> array() {
    JsonValue value;
    value.kind = JsonValue::Kind::array;
    ++position_;
    skipSpaces();
    if (take("]"))
      return value;
    // An empty array is settled above, so each turn needs an item; in "[1,]" next finds "]" where
    // a value must start, and the array is refused.
    for (;;) {
      std::optional<JsonValue> item = next();
      if (!item)
        return std::nullopt;
      value.items.push_back(std::move(*item));
      skipSpaces();
      if (take("]"))
        return value;
      if (!take(","))
        return std::nullopt;
    }
  }

  std::optional<JsonValue> object() {
    JsonValue value;
    value.kind = JsonValue::Kind::object;
    ++position_;
    skipSpaces();
    if (take("}"))
      return value;
    for (;;) {
      skipSpaces();
      std::string key;
      if (position_ >= text_.size() || text_[position_] != '"' || !string(key))
        return std::nullopt;
      skipSpaces();
      if (!take(":"))
        return std::nullopt;
      std::optional<JsonValue> member = next();
      if (!member)
        return std::nullopt;
      value.members.push_back({std::move(key), std::move(*member)});
      skipSpaces();
      if (take("}"))
        return value;
      if (!take(","))
        return std::nullopt;
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

// The next character of UTF-8 text, or nothing when the bytes there are not well-formed.
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t& position) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned char first = byte(position);
  std::size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
  // Bytes 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 would spell ASCII in two bytes,
  // and first bytes above 0xF4 lie beyond Unicode's range.
  if ((first >= 0x80 && first < 0xC2) || first > 0xF4 || position + length > text.size())
    return std::nullopt;
  // Keeps the payload bits of the first byte: for D0 96 the mask is 0x1F, leaving 0x10, and the
  // second byte makes it 0x416.
  char32_t character = length == 1 ? first : first & (0xFF >> (length + 1));
  for (std::size_t index = 1; index < length; ++index) {
    if ((byte(position + index) & 0xC0) != 0x80)
      return std::nullopt;
    character = (character << 6) | (byte(position + index) & 0x3F);
  }
  position += length;
  return character;
}

}  // namespace

const JsonValue& JsonValue::operator[](std::string_view key) const {
  // Static, so that the reference outlives the call; a chain of keys through a missing member
  // still ends in null. Of members with the same name, the loop finds the first.
  static const JsonValue kNull;
  for (const JsonMember& member : members) {
    if (member.name == key)
      return member.value;
  }
  return kNull;
}

std::optional<JsonValue> parseJson(std::string_view text) {
  return Reader(text).whole();
}

std::vector<JsonValue> parseJsonLines(std::string_view text) {
  std::vector<JsonValue> values;
  for (std::size_t start = 0; start < text.size();) {
    // A last line without LF ends at the end of the text. An empty line holds no value and so
    // empties the whole result.
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::optional<JsonValue> value = parseJson(text.substr(start, end - start));
    if (!value)
      return {};
    values.push_back(std::move(*value));
    start = end + 1;
  }
  return values;
}

std::optional<std::string> codePage866FromUtf8(std::string_view text) {
  std::map<char32_t, char> bytes;
  for (int byte = 0; byte < 256; ++byte)
    bytes[codePage866Character(static_cast<unsigned char>(byte))] = static_cast<char>(byte);
  std::string encoded;
  for (std::size_t position = 0; position < text.size();) {
    std::optional<char32_t> character = nextCharacter(text, position);
    // The check comes before bytes[*character], which would otherwise add a zero byte for a
    // character that is not in the table.
    if (!character || !bytes.contains(*character))
      return std::nullopt;
    encoded.push_back(bytes[*character]);
  }
  return encoded;
}

}  // namespace ostrel::testing
