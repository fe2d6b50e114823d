#include "templates/macro_spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(UnknownMacroNames, NamesTheLettersThatCanBeNoMacro) {
  const std::string_view names[] = {"%DPAST", "%DREMAIN", "%PROGRESS1", "%QUOTE"};
  struct Case {
    std::string_view pattern;
    std::vector<std::string_view> unknown;
  };
  const Case cases[] = {
      {"%DREMAIN and %dpast", {}},
      {"%DREMIAN left", {"%DREMIAN"}},
      {"%DREMAINDER counts as %DREMAIN", {}},  // a name begins the letters
      {"%PROGRESS3 and %prog", {}},            // the letters begin a name
      {"50% done, 100%", {}},                  // no letter after the %
      {"%%QUOTE%x%Y9", {"%x", "%Y"}},
      {"%", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(unknownMacroNames(c.pattern, names), c.unknown);
  }
}

}  // namespace
}  // namespace ostrel
