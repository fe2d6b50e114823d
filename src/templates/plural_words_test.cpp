#include "templates/plural_words.h"

#include <gtest/gtest.h>

// ICU is there only where OSTREL_ICU_CHECKS is on: natively, not for the cross targets.
#ifdef OSTREL_HAVE_ICU
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#endif

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace ostrel {
namespace {

std::string str(const ShortText& value) {
  return std::string(value.view());
}

// The forms named by their own words, so that a case shows which form was chosen.
std::string chosen(const std::string& number) {
  return str(choosePluralForm(ShortText(number), PluralForms{"one", "few", "many"}));
}

TEST(ChoosePluralForm, TheLastTwoBytesDecide) {
  const struct {
    const char* number;
    const char* form;
  } cases[] = {
      {"0", "many"},
      {"1", "one"},
      {"2", "few"},
      {"3", "few"},
      {"4", "few"},
      {"5", "many"},
      {"10", "many"},
      {"11", "many"},
      {"12", "many"},
      {"14", "many"},
      {"15", "many"},
      {"20", "many"},
      {"21", "one"},
      {"22", "few"},
      {"24", "few"},
      {"25", "many"},
      {"101", "one"},
      {"102", "few"},
      {"111", "many"},
      {"112", "many"},
      {"121", "one"},
      {"-1", "one"},
      {"-11", "many"},
      {"-5", "many"},
      {"-22", "few"},
      {"", "many"},
      {"-", "many"},
      {"x1", "one"},
      {"1x", "many"},
      {"13", "many"},
      {"-2147483648", "many"},
      {"2147483647", "many"},
      {"1000001", "one"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chosen(c.number), c.form) << "'" << c.number << "'";
}

// The unit words as code page 866 bytes, written as numbers so that they do not repeat the
// escapes of the tables they check.
std::string bytes(std::initializer_list<int> values) {
  std::string result;
  for (int value : values)
    result += static_cast<char>(value);
  return result;
}

TEST(PluralWords, AreTheCodePage866Bytes) {
  EXPECT_EQ(dayWords.one, bytes({0xa4, 0xa5, 0xad, 0xec}));
  EXPECT_EQ(dayWords.few, bytes({0xa4, 0xad, 0xef}));
  EXPECT_EQ(dayWords.many, bytes({0xa4, 0xad, 0xa5, 0xa9}));
  EXPECT_EQ(hourWords.one, bytes({0xe7, 0xa0, 0xe1}));
  EXPECT_EQ(hourWords.few, bytes({0xe7, 0xa0, 0xe1, 0xa0}));
  EXPECT_EQ(hourWords.many, bytes({0xe7, 0xa0, 0xe1, 0xae, 0xa2}));
  EXPECT_EQ(monthWords.one, bytes({0xac, 0xa5, 0xe1, 0xef, 0xe6}));
  EXPECT_EQ(monthWords.few, bytes({0xac, 0xa5, 0xe1, 0xef, 0xe6, 0xa0}));
  EXPECT_EQ(monthWords.many, bytes({0xac, 0xa5, 0xe1, 0xef, 0xe6, 0xa5, 0xa2}));
}

#ifdef OSTREL_HAVE_ICU
// The Russian words, given by their Unicode code points, converted by ICU's own code page 866
// table: a check of the bytes that does not depend on anyone's hex table.
std::string codePage866(const char16_t* word) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open("ibm-866", &status),
                                                               ucnv_close);
  char converted[32];
  const int32_t length = ucnv_fromUChars(converter.get(), converted, sizeof converted,
                                         reinterpret_cast<const UChar*>(word), -1, &status);
  if (U_FAILURE(status))
    return "conversion failed";
  return std::string(converted, static_cast<std::size_t>(length));
}

TEST(PluralWords, SpellTheRussianWords) {
  EXPECT_EQ(dayWords.one, codePage866(u"\u0434\u0435\u043d\u044c"));
  EXPECT_EQ(dayWords.few, codePage866(u"\u0434\u043d\u044f"));
  EXPECT_EQ(dayWords.many, codePage866(u"\u0434\u043d\u0435\u0439"));
  EXPECT_EQ(hourWords.one, codePage866(u"\u0447\u0430\u0441"));
  EXPECT_EQ(hourWords.few, codePage866(u"\u0447\u0430\u0441\u0430"));
  EXPECT_EQ(hourWords.many, codePage866(u"\u0447\u0430\u0441\u043e\u0432"));
  EXPECT_EQ(monthWords.one, codePage866(u"\u043c\u0435\u0441\u044f\u0446"));
  EXPECT_EQ(monthWords.few, codePage866(u"\u043c\u0435\u0441\u044f\u0446\u0430"));
  EXPECT_EQ(monthWords.many, codePage866(u"\u043c\u0435\u0441\u044f\u0446\u0435\u0432"));
}
#else
TEST(PluralWords, SpellTheRussianWords) {
  GTEST_SKIP() << "needs ICU's code page 866 table; built without ICU";
}
#endif

TEST(ChoosePluralForm, PicksFromTheWordTables) {
  const struct {
    const char* number;
    const PluralForms& words;
    std::string_view word;
  } cases[] = {
      {"1", dayWords, dayWords.one},      {"3", dayWords, dayWords.few},
      {"11", dayWords, dayWords.many},    {"21", dayWords, dayWords.one},
      {"-22", dayWords, dayWords.few},    {"0", dayWords, dayWords.many},
      {"", dayWords, dayWords.many},      {"2", hourWords, hourWords.few},
      {"159", hourWords, hourWords.many}, {"-1", monthWords, monthWords.one},
      {"24", monthWords, monthWords.few}, {"0", monthWords, monthWords.many},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(choosePluralForm(ShortText(c.number), c.words)), c.word) << c.number;
}

#ifdef OSTREL_HAVE_ICU
// ICU's Russian plural rules name the same form for every integer. ICU applies its rules to
// the absolute value, so negative counts get the form of their magnitude, as here.
TEST(ChoosePluralForm, AgreesWithTheRussianPluralRulesOfIcu) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale("ru"), status));
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  const icu::UnicodeString one("one"), few("few"), many("many");
  auto check = [&](std::int32_t count) {
    const icu::UnicodeString keyword = rules->select(count);
    const std::string expected = keyword == one    ? "one"
                                 : keyword == few  ? "few"
                                 : keyword == many ? "many"
                                                   : "other";
    const std::string form = chosen(std::to_string(count));
    if (form != expected)
      ADD_FAILURE() << count << ": ICU says " << expected << ", chosen " << form;
    return form == expected;
  };
  for (std::int32_t count = -1000000; count <= 1000000; ++count) {
    if (!check(count))
      return;
  }
  check(INT32_MIN);
  check(INT32_MAX);
}
#else
TEST(ChoosePluralForm, AgreesWithTheRussianPluralRulesOfIcu) {
  GTEST_SKIP() << "needs ICU's Russian plural rules; built without ICU";
}
#endif

}  // namespace
}  // namespace ostrel
