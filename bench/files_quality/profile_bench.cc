// Column profiling over files of 30 mixed columns (whole numbers, amounts,
// dates, words, codes, yes/no), against a plain pass that only trims and
// counts every cell, the least any profiler must do; and fuzzy grouping of
// the worst block of names.

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "files/quality/fuzzy.h"
#include "files/quality/profile.h"

namespace {

using ks::files::core::ColumnGuess;
using ks::files::core::Rows;

// Generates a table of text cells in memory and times two passes over it: the full profiler, and a
// bare loop that counts distinct values column by column. Both passes build their rows from the
// same seed before the timed loop starts and report cells as items, so their items-per-second
// figures compare directly. A third benchmark stands apart and groups a fixed list of similar
// names.
constexpr size_t kColumns = 30;

Rows MakeRows(size_t row_count) {
  std::vector<std::string> names;
  for (size_t col = 0; col < kColumns; ++col) names.push_back("col_" + std::to_string(col));
  Rows rows(names);
  std::mt19937 rng(42);
  const char* const kCities[] = {"Pune",     "Mumbai",  "Delhi",    "pune",
                                 "Chennai ", "Kolkata", "Bengaluru"};
  std::vector<std::string> cells(kColumns);
  for (size_t row = 0; row < row_count; ++row) {
    for (size_t col = 0; col < kColumns; ++col) {
      // One draw per cell whatever the column kind, so changing how one kind is written leaves the
      // values in the other columns as they were.
      const uint32_t r = rng();
      switch (col % 6) {
        case 0:
          cells[col] = std::to_string(r % 100000);
          break;
        case 1:
          cells[col] = std::to_string(r % 100000) + "." + std::to_string(r % 100);
          // Both parts come from one draw: r = 1234567 gives "34567.67". The fraction is not
          // padded, so r = 5 gives "5.5".
          break;
        case 2:
          // Days stop at 28, so the date exists in every month. Nothing is zero-padded: r = 30
          // gives "2024-7-3".
          cells[col] = "2024-" + std::to_string(1 + r % 12) + "-" + std::to_string(1 + r % 28);
          break;
        case 3:
          cells[col] = kCities[r % 7];
          break;
        case 4:
          cells[col] = "SKU" + std::to_string(r % 5000);
          break;
        default:
          cells[col] = (r % 2) ? "Yes" : "No";
          break;
      }
    }
    std::vector<std::string_view> kept(kColumns);
    // The next row overwrites cells, so the row must hold the views that Keep returns, not views
    // of cells itself.
    for (size_t col = 0; col < kColumns; ++col) kept[col] = rows.Keep(cells[col]);
    rows.data.push_back(kept);
  }
  return rows;
}

std::vector<ColumnGuess> Guesses() {
  std::vector<ColumnGuess> guesses(kColumns);
  for (size_t col = 0; col < kColumns; ++col) {
    guesses[col].original_name = "col_" + std::to_string(col);
    guesses[col].duck_db_type = "VARCHAR";
  }
  return guesses;
}

void BM_ProfileRows(benchmark::State& state) {
  const Rows rows = MakeRows(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Made anew in each iteration because ProfileRows gets a list it could modify. Building the
    // thirty entries is therefore part of the measured time.
    auto guesses = Guesses();
    auto result = ks::files::quality::ProfileRows(rows, guesses, nullptr, nullptr);
    benchmark::DoNotOptimize(result);
  }
  // Items are cells: 100,000 rows count as 3,000,000 items per iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0) * static_cast<int64_t>(kColumns));
}
BENCHMARK(BM_ProfileRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrimAndCountOnly(benchmark::State& state) {
  const Rows rows = MakeRows(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (size_t col = 0; col < kColumns; ++col) {
      // A new map per column keeps equal texts in different columns apart. Trimming only moves the
      // ends of the view, so no text is copied.
      absl::flat_hash_map<std::string_view, int64_t> counts;
      for (std::string_view cell : rows.Column(rows.cols[col])) {
        while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
        while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
        ++counts[cell];
      }
      benchmark::DoNotOptimize(counts);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * static_cast<int64_t>(kColumns));
}
BENCHMARK(BM_TrimAndCountOnly)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The worst block for fuzzy groups: 5,000 distinct names that all share
// their first three characters, so one block holds every norm.
void BM_FuzzyGroupsWorstBlock(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<std::string> names;
  for (int idx = 0; idx < 5000; ++idx) {
    std::string name = "Sha";
    for (int ch = 0; ch < 12; ++ch) name += static_cast<char>('a' + rng() % 26);
    names.push_back(name + " Traders");
  }
  // These views point into names, which must not change from here on.
  const std::vector<std::string_view> values(names.begin(), names.end());
  for (auto _ : state) benchmark::DoNotOptimize(ks::files::quality::FuzzyGroups(values));
}
BENCHMARK(BM_FuzzyGroupsWorstBlock)->Unit(benchmark::kMillisecond);

}  // namespace
