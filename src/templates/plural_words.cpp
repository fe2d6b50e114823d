#include "templates/plural_words.h"

namespace ostrel {
namespace {

enum class PluralForm { one, few, many };

// Only the text is read: the last byte decides, unless the one before it is "1" (10 to 19).
// A minus sign is never "1", so a count and its negation get the same form.
PluralForm choose(const ShortText& number) {
  const int length = number.length();
  if (length == 0)
    return PluralForm::many;
  if (length >= 2 && number.at(length - 1) == '1')
    return PluralForm::many;
  switch (number.at(length)) {
    case '1':
      return PluralForm::one;
    case '2':
    case '3':
    case '4':
      return PluralForm::few;
    default:
      return PluralForm::many;
  }
}

}  // namespace

ShortText choosePluralForm(const ShortText& number, const PluralForms& words) {
  switch (choose(number)) {
    case PluralForm::one:
      return ShortText(words.one);
    case PluralForm::few:
      return ShortText(words.few);
    case PluralForm::many:
      break;
  }
  return ShortText(words.many);
}

}  // namespace ostrel
