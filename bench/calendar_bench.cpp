#include <benchmark/benchmark.h>

#include <limits>

#include "calendar/date_field.h"
#include "calendar/period_bounds.h"
#include "text/short_text.h"

namespace ostrel {
namespace {

void BM_ParseDateField(benchmark::State& state) {
  const ShortText fields[] = {ShortText("1/9/-1"), ShortText(" 31/12/2024 "), ShortText("25/-1/0")};
  for (auto _ : state) {
    for (const ShortText& field : fields)
      benchmark::DoNotOptimize(parseDateField(field.view()).date);
  }
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_ParseDateField);

void resolve(benchmark::State& state, DateFields writtenStart, DateFields writtenEnd) {
  for (auto _ : state) {
    DateFields start = writtenStart;
    DateFields end = writtenEnd;
    benchmark::DoNotOptimize(start);
    benchmark::DoNotOptimize(end);
    resolvePeriodBounds(start, end, 2024, 3, 15);
    benchmark::DoNotOptimize(start);
    benchmark::DoNotOptimize(end);
  }
}

// The school year that began last September.
void BM_ResolveSchoolYear(benchmark::State& state) {
  resolve(state, {1, 9, -1}, {31, 5, 0});
}
BENCHMARK(BM_ResolveSchoolYear);

// The billing month from the 25th to the 24th.
void BM_ResolveBillingMonth(benchmark::State& state) {
  resolve(state, {25, -1, 0}, {24, 0, 0});
}
BENCHMARK(BM_ResolveBillingMonth);

// The worst lines a control file can hold: a start day of -2^31 counted back month by month
// (some 70 million months), and a start month of -2^31 carried into the years.
void BM_ResolveLowestStartDay(benchmark::State& state) {
  resolve(state, {std::numeric_limits<std::int32_t>::min(), 3, 2024}, {0, 5, 2024});
}
BENCHMARK(BM_ResolveLowestStartDay);

void BM_ResolveLowestStartMonth(benchmark::State& state) {
  resolve(state, {-1, std::numeric_limits<std::int32_t>::min(), 0}, {0, 0, 0});
}
BENCHMARK(BM_ResolveLowestStartMonth);

}  // namespace
}  // namespace ostrel
