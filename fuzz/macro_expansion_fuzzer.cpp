// expandMacro on any template, name and value, against the literal step-by-step expansion.
// Input: byte 0 picks the name (below 128: that many bytes of the input; from 128 on: one of
// the program's macro names), byte 1 the value length, then the name and value bytes, and the
// rest is the template.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "support/macro_reference.h"
#include "templates/macro_expansion.h"

namespace {

constexpr const char* kMacroNames[] = {
    "%DPAST",   "%DREMAIN", "%DTOKEN",   "%HPAST",     "%HREMAIN",   "%HTOKEN",  "%MPAST",
    "%MREMAIN", "%MTOKEN",  "%PERCENTS", "%PROGRESS1", "%PROGRESS2", "%HPTOKEN", "%HRTOKEN",
    "%DPTOKEN", "%DRTOKEN", "%MPTOKEN",  "%MRTOKEN",   "%QUOTE",
};
constexpr std::size_t kMacroCount = sizeof(kMacroNames) / sizeof(kMacroNames[0]);

// Takes `count` bytes off the front of `input`; false when there are not that many.
bool take(std::string_view& input, std::size_t count, std::string_view& taken) {
  if (input.size() < count)
    return false;
  taken = input.substr(0, count);
  input.remove_prefix(count);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel;
  if (size < 2)
    return 0;
  std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string_view name;
  std::string_view value;
  if (data[0] >= 128)
    name = kMacroNames[data[0] % kMacroCount];
  else if (!take(input, data[0], name))
    return 0;
  if (!take(input, data[1], value) || input.size() > ShortText::kCapacity)
    return 0;

  const ShortText original(input);
  ShortText expanded = original;
  expandMacro(expanded, ShortText(name), ShortText(value));
  ShortText reference = original;
  ostrel::testing::expandMacroStepByStep(reference, ShortText(name), ShortText(value));
  FUZZ_CHECK(expanded.view() == reference.view());

  // The quote macro, as the handlers fill it.
  ShortText quoted = original;
  expandMacro(quoted, ShortText("%QUOTE"), ShortText("\""));
  ShortText quotedReference = original;
  ostrel::testing::expandMacroStepByStep(quotedReference, ShortText("%QUOTE"), ShortText("\""));
  FUZZ_CHECK(quoted.view() == quotedReference.view());
  return 0;
}
