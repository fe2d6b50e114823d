#pragma once

#include "text/short_text.h"

namespace ostrel::testing {

// The classic operations on bounded texts, position by position. The program works on views
// of its texts; these serve the step-by-step references that tests compare it with.

/// The bytes from `start` on, at most `count` of them. A start below 1 counts as 1.
ShortText copySlice(const ShortText& text, int start, int count);
/// Removes `count` bytes from `start` on; a start outside the text or a count below 1 changes
/// nothing.
void deleteSlice(ShortText& text, int start, int count);
/// Puts `source` in front of `position` (clamped to 1 .. length + 1), keeping the first 255 bytes.
void insertText(const ShortText& source, ShortText& text, int position);
/// The position of the leftmost occurrence of `needle`, or 0; an empty needle gives 0.
int findText(const ShortText& needle, const ShortText& text);
/// The position of the first byte equal to `byte`, or 0.
int findByte(unsigned char byte, const ShortText& text);
bool textEquals(const ShortText& a, const ShortText& b);
/// Unsigned byte order, a prefix first: negative when `a` comes first, 0 when equal, else positive.
int compareTexts(const ShortText& a, const ShortText& b);
/// The text without the spaces (byte 32 only) at both ends.
ShortText trimSpaces(const ShortText& text);
/// The text with a to z turned into A to Z; every other byte stays.
ShortText upperCaseAscii(const ShortText& text);

}  // namespace ostrel::testing
