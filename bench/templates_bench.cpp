/*
 * Measures the template text functions one by one: macro expansion, the choice of a plural form
 * and the building of a progress bar. The expansion benchmarks prepare their texts before the
 * timed loop and copy the pattern inside it, so the copy is part of the time. Two of them share
 * CountdownMacros and differ only in the pattern, one with macros to fill in and one without.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "templates/macro_expansion.h"
#include "templates/plural_words.h"
#include "templates/progress_bar.h"

namespace ostrel {
namespace {

// The ten expansions of a countdown line, in the order its handler applies them, with the
// values of a date seven days ahead at 9 o'clock.
struct CountdownMacros {
  ShortText names[9] = {
      ShortText("%DPAST"), ShortText("%DREMAIN"), ShortText("%DTOKEN"),
      ShortText("%HPAST"), ShortText("%HREMAIN"), ShortText("%HTOKEN"),
      ShortText("%MPAST"), ShortText("%MREMAIN"), ShortText("%MTOKEN"),
  };
  // Paired with `names` by index, so both lists must keep one order. The hours run from 9 o'clock
  // to the midnight that starts the date: 7 * 24 - 9 = 159.
  ShortText values[9] = {
      ShortText("-7"),   ShortText("7"),   ShortText(dayWords.many),
      ShortText("-159"), ShortText("159"), ShortText(hourWords.many),
      ShortText("0"),    ShortText("0"),   ShortText(monthWords.many),
  };

  ShortText quoteName{"%QUOTE"};
  ShortText quoteValue{"\""};

  void expand(ShortText& text) const {
    for (int index = 0; index < 9; ++index)
      expandMacro(text, names[index], values[index]);
    expandMacro(text, quoteName, quoteValue);
  }
};

void expandCountdownLine(benchmark::State& state, const char* pattern) {
  const CountdownMacros macros;
  const ShortText start(pattern);
  for (auto _ : state) {
    // Expansion edits the text in place, so each iteration needs a new copy; otherwise later ones
    // would find the macros already replaced.
    ShortText text = start;
    macros.expand(text);
    benchmark::DoNotOptimize(text);
  }
}

void BM_ExpandCountdownTemplate(benchmark::State& state) {
  expandCountdownLine(state, "New year in %DREMAIN %DTOKEN (%HREMAIN %HTOKEN)");
}
BENCHMARK(BM_ExpandCountdownTemplate);

// With nothing to replace, the ten calls of expandMacro cost only their search.
void BM_ExpandTemplateWithoutMacros(benchmark::State& state) {
  expandCountdownLine(state, "Nothing to fill in on this line, which holds no macro name at all");
}
BENCHMARK(BM_ExpandTemplateWithoutMacros);

void BM_ExpandFullTemplate(benchmark::State& state) {
  // 42 occurrences in 252 bytes, each growing by two: the result is cut at 255 bytes.
  std::string bytes;
  // The check comes before the append: 246 + 6 = 252 still fits, 258 would not.
  while (bytes.size() + 6 <= 255)
    bytes += "%hpast";
  const ShortText start(bytes);
  const ShortText name("%HPAST");
  // Nine bytes for a six-byte name: 42 replacements would need 378 bytes, well past 255.
  const ShortText value("-12345678");
  for (auto _ : state) {
    ShortText text = start;
    expandMacro(text, name, value);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ExpandFullTemplate);

void BM_ChoosePluralForm(benchmark::State& state) {
  const ShortText number("-159");
  for (auto _ : state)
    benchmark::DoNotOptimize(choosePluralForm(number, hourWords));
}
BENCHMARK(BM_ChoosePluralForm);

void BM_BuildProgressBar(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(buildProgressBar('-', '#', 60, 53, true));
}
BENCHMARK(BM_BuildProgressBar);

}  // namespace
}  // namespace ostrel
