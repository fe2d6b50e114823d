/*
 * Checks the bounded-text operations mostly through tables of literal inputs and expected results.
 * Each input becomes a ShortText through text(), and str() turns results back into strings for
 * comparison. The rows concentrate on the edges: positions outside the text, empty texts, results
 * cut at 255 bytes, and bytes that are zero or above 127.
 */
#include "support/short_text_operations.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::testing {
namespace {

ShortText text(std::string_view bytes) {
  return ShortText(bytes);
}
// Copies the bytes into a std::string, so that EXPECT_EQ compares contents with a literal and
// prints both on failure.
std::string str(const ShortText& value) {
  return std::string(value.view());
}

// One row drives both slice functions, because they treat a start below 1 differently: copying
// moves it up to 1, while deleting leaves the text alone.
struct SliceCase {
  int start;
  int count;
  const char* copied;
  const char* afterDelete;
};

TEST(ShortTextOperations, CopySliceAndDeleteSliceOnAbcdef) {
  // -2147483647 - 1 spells the smallest int, since 2147483648 does not fit an int literal. The
  // extreme rows would expose overflow in the position arithmetic.
  const SliceCase cases[] = {
      {1, 3, "abc", "def"},
      {0, 3, "abc", "abcdef"},
      {-1, 3, "abc", "abcdef"},
      {-5, 3, "abc", "abcdef"},
      {2, 0, "", "abcdef"},
      {2, -1, "", "abcdef"},
      {4, 100, "def", "abc"},
      {6, 1, "f", "abcde"},
      {7, 1, "", "abcdef"},
      {8, 1, "", "abcdef"},
      {1, 6, "abcdef", ""},
      {3, 2, "cd", "abef"},
      {-2147483647 - 1, 2147483647, "abcdef", "abcdef"},
      {2147483647, 1, "", "abcdef"},
  };
  for (const SliceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "start " << c.start << " count " << c.count);
    EXPECT_EQ(str(copySlice(text("abcdef"), c.start, c.count)), c.copied);
    // deleteSlice works in place, so each row starts from a fresh text.
    ShortText changed = text("abcdef");
    deleteSlice(changed, c.start, c.count);
    EXPECT_EQ(str(changed), c.afterDelete);
  }
}

TEST(ShortTextOperations, InsertTextOnShortTexts) {
  struct Case {
    const char* source;
    const char* into;
    int position;
    const char* result;
  };
  const Case cases[] = {
      {"XYZ", "abcdef", 3, "abXYZcdef"},
      {"XYZ", "abcdef", 0, "XYZabcdef"},
      {"XYZ", "abcdef", -7, "XYZabcdef"},
      {"XYZ", "abcdef", 7, "abcdefXYZ"},
      {"XYZ", "abcdef", 100, "abcdefXYZ"},
      {"", "abcdef", 3, "abcdef"},
      {"XYZ", "", 5, "XYZ"},
      {"XYZ", "abcdef", 1, "XYZabcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.source << " into " << c.into << " at " << c.position);
    ShortText changed = text(c.into);
    insertText(text(c.source), changed, c.position);
    EXPECT_EQ(str(changed), c.result);
  }
}

TEST(ShortTextOperations, InsertTextKeepsTheFirst255Bytes) {
  // With 250 filler bytes, adding "bcde" gives 254 bytes, one short of full, and adding "bcdef"
  // gives exactly 255.
  const std::string filler(250, 'z');
  struct Case {
    std::string into;
    int position;
    std::string result;
  };
  // For 254 bytes, position 300 is clamped to 255, where only X fits. Position 252 keeps 251
  // bytes, adds XYZ to reach 254, and leaves room for just the c of the tail "cde".
  const Case cases[] = {
      {filler + "bcde", 300, filler + "bcdeX"},   {filler + "bcde", 252, filler + "bXYZc"},
      {filler + "bcde", 254, filler + "bcdXY"},   {filler + "bcdef", 256, filler + "bcdef"},
      {filler + "bcdef", 1000, filler + "bcdef"}, {filler + "bcdef", 1, "XYZ" + filler + "bc"},
      {filler + "bcdef", 255, filler + "bcdeX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.into.size() << " bytes, at " << c.position);
    ShortText changed = text(c.into);
    insertText(text("XYZ"), changed, c.position);
    EXPECT_EQ(changed.length(), 255);
    EXPECT_EQ(str(changed), c.result);
  }
}

TEST(ShortTextOperations, FindTextAndFindByte) {
  struct Case {
    const char* needle;
    const char* haystack;
    int position;
  };
  // "ab" in "xabab" occurs at 2 and 4, and the leftmost must win. "abcdefg" is longer than the
  // text it is sought in.
  const Case cases[] = {
      {"cd", "abcdef", 3}, {"ef", "abcdef", 5}, {"x", "abcdef", 0},
      {"", "abcdef", 0},   {"", "", 0},         {"abcdefg", "abcdef", 0},
      {"ab", "xabab", 2},  {"A", "abc", 0},     {"abcdef", "abcdef", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.needle << " in " << c.haystack);
    EXPECT_EQ(findText(text(c.needle), text(c.haystack)), c.position);
  }
  EXPECT_EQ(findByte('c', text("abcdef")), 3);
  EXPECT_EQ(findByte('x', text("abcdef")), 0);
  EXPECT_EQ(findByte('x', text("")), 0);
  // The explicit length 3 keeps the bytes after the zero, where a plain literal would end at "a".
  EXPECT_EQ(findByte(0, text(std::string_view("a\0b", 3))), 2);
}

TEST(ShortTextOperations, EqualityAndOrder) {
  EXPECT_TRUE(textEquals(text("abc"), text("abc")));
  EXPECT_FALSE(textEquals(text("abc"), text("ab")));
  EXPECT_FALSE(textEquals(text("A"), text("a")));
  // The fields are std::string rather than const char* so that a row can hold a zero byte.
  struct Case {
    std::string first;
    std::string second;
  };
  // "\xE0" is negative where char is signed, so that row fails if bytes are compared as signed
  // values.
  const Case ordered[] = {
      {"abc", "abd"},
      {"ab", "abc"},
      {"B", "a"},
      {"a", "\xE0"},
      {"", "a"},
      {"a.txt", "a.txt.old"},
      {std::string("a\0", 2), "a\x01"},
  };
  for (const Case& c : ordered) {
    SCOPED_TRACE(c.first + " before " + c.second);
    // Checking both directions catches a comparison that gives the same sign whichever text comes
    // first.
    EXPECT_LT(compareTexts(text(c.first), text(c.second)), 0);
    EXPECT_GT(compareTexts(text(c.second), text(c.first)), 0);
  }
  EXPECT_EQ(compareTexts(text("abc"), text("abc")), 0);
  EXPECT_EQ(compareTexts(text(""), text("")), 0);
}

TEST(ShortTextOperations, UpperCaseAsciiChangesOnlyAToZ) {
  EXPECT_EQ(str(upperCaseAscii(text("AbC%dremain"))), "ABC%DREMAIN");
  std::string everyByte;
  // Values 0 to 254 fill the 255-byte capacity exactly, so byte 255 is left out.
  for (int byte = 0; byte < 255; ++byte)
    everyByte.push_back(static_cast<char>(byte));
  ShortText upper = upperCaseAscii(text(everyByte));
  // A fatal check, because the loop below reads every position up to 255.
  ASSERT_EQ(upper.length(), 255);
  for (int byte = 0; byte < 255; ++byte) {
    // In ASCII, 'a' is 97 and 'A' is 65, hence the 32. Value byte sits at position byte + 1.
    int expected = byte >= 'a' && byte <= 'z' ? byte - 32 : byte;
    EXPECT_EQ(upper.at(byte + 1), expected) << "byte " << byte;
  }
}

}  // namespace
}  // namespace ostrel::testing
