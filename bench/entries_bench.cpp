#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "entries/countdown_entry.h"
#include "entries/period_entry.h"
#include "workload_files.h"

namespace ostrel {
namespace {

// A day on which most of the generated periods hold.
constexpr ClockReading kClock = {2024, 3, 15, 10};

std::vector<ShortText> asTexts(const std::vector<std::string>& lines) {
  std::vector<ShortText> texts;
  for (const std::string& line : lines)
    texts.emplace_back(line);
  return texts;
}

// 1,000 lines of the kind W1 holds into fresh collections, as a run would add them.
void handleLines(benchmark::State& state, EntryHandler handler,
                 const std::vector<ShortText>& lines) {
  for (auto _ : state) {
    MemoryBudget budget;
    OutputCollections output(budget);
    for (const ShortText& line : lines)
      benchmark::DoNotOptimize(handler(line, kClock, output).accepted);
    benchmark::DoNotOptimize(output.lines.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void BM_CountdownLines(benchmark::State& state) {
  handleLines(state, handleCountdownLine, asTexts(bench::typicalCountdownLines(1000)));
}
BENCHMARK(BM_CountdownLines);

void BM_PeriodLines(benchmark::State& state) {
  handleLines(state, handlePeriodLine, asTexts(bench::typicalPeriodLines(1000)));
}
BENCHMARK(BM_PeriodLines);

}  // namespace
}  // namespace ostrel
