#pragma once

#include <string>
#include <string_view>

namespace ostrel {

/// The character that `byte` stands for in code page 866, the encoding of Ostrel's words:
/// ASCII below 0x80, then Cyrillic letters, box drawing and a few signs. Every byte has one
/// and no two share one, so text decoded from it encodes back to the same bytes.
char32_t codePage866Character(unsigned char byte);

/// Appends `character` to `into` in UTF-8.
void appendUtf8(char32_t character, std::string& into);

/// Appends the bytes of code page 866 text to `into` in UTF-8.
void appendUtf8FromCodePage866(std::string_view bytes, std::string& into);

}  // namespace ostrel
