/*
 * Times formatFixed2 on a varied list of ordinary percents and on one huge number.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "text/fixed2_text.h"

namespace {

// Percents as the period entries give them: every day of periods from a week to a few years.
std::vector<double> typicalPercents() {
  std::vector<double> percents;
  for (int total : {7, 30, 31, 92, 365, 366, 1461, 3000}) {
    // Counting from 1 leaves out 0 percent and ends each period at exactly 100; the eight periods
    // give 5352 values in all.
    for (int passed = 1; passed <= total; ++passed)
      percents.push_back(static_cast<double>(passed) / total * 100.0);
  }
  return percents;
}

void formatFixed2TypicalPercents(benchmark::State& state) {
  const std::vector<double> percents = typicalPercents();
  std::size_t next = 0;
  for (auto _ : state) {
    ostrel::ShortText text = ostrel::formatFixed2(percents[next]);
    benchmark::DoNotOptimize(text);
    // One value per iteration, starting over after the last, so a run of any length stays inside
    // the list.
    next = next + 1 == percents.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(formatFixed2TypicalPercents);

void formatFixed2Large(benchmark::State& state) {
  // This value has 301 digits before the decimal point, where the percents above have at most
  // three.
  double value = 1.2345678901234567e300;
  for (auto _ : state) {
    ostrel::ShortText text = ostrel::formatFixed2(value);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(formatFixed2Large);

}  // namespace
