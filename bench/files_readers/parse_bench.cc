// Throughput and peak memory of reading delimited files, against DuckDB's own
// read_csv loading the same file in the same run, and the per-cell cost of the
// number and date readers.
//
// BM_ParseCsv/<MB> reports: MB/s of Parse, peak_rss_mb (the process's resident
// high-water mark during the parse, reset before it; it includes the generated
// text and the copy handed to Parse), parse_extra_mb (the peak above what the
// process held just before the parse) and extra_per_file (that peak over the
// file's size), duckdb_s (seconds DuckDB takes to load the file into a
// table), ours_s, and ratio (our seconds / DuckDB's), the times being medians
// of five runs taken in turn with DuckDB's.
#include <benchmark/benchmark.h>
#include <duckdb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/readers/date.h"
#include "files/readers/number.h"
#include "files/readers/parse.h"
#include "measure.h"
#include "support/temp_dir.h"

namespace {

using ks::bench::Median;
using ks::bench::PeakRssKb;
using ks::bench::ResetPeakRss;
using ks::bench::StatusKb;
using ks::files::readers::Parse;

// Rows of mixed columns: an id, an ISO date, a day-first date, a text, a
// quoted text with a comma, an integer amount with grouping, a decimal.
std::string GenerateCsv(size_t bytes) {
  std::mt19937_64 rng(42);
  const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
  std::string out = "id,order_date,ship_date,customer,note,amount,price\n";
  out.reserve(bytes + 256);
  char line[256];
  for (uint64_t id = 1; out.size() < bytes; ++id) {
    uint64_t r = rng();
    int day = static_cast<int>(r % 28) + 1;
    int month = static_cast<int>((r >> 8) % 12) + 1;
    int year = 2015 + static_cast<int>((r >> 16) % 10);
    unsigned amount = static_cast<unsigned>((r >> 24) % 9'999'999);
    int n =
        std::snprintf(line, sizeof(line),
                      "%llu,%04d-%02d-%02d,%02d/%02d/%04d,%s %s,\"%s, %s\",\"%u,%03u\",%u.%02u\n",
                      static_cast<unsigned long long>(id), year, month, day, day, month, year,
                      words[r % 8], words[(r >> 3) % 8], words[(r >> 6) % 8], words[(r >> 9) % 8],
                      amount / 1000, amount % 1000, amount % 10007, static_cast<unsigned>(r % 100));
    out.append(line, static_cast<size_t>(n));
  }
  return out;
}

struct DuckDeleter {
  void operator()(duckdb_database* db) const {
    duckdb_close(db);
    delete db;
  }
  void operator()(duckdb_connection* con) const {
    duckdb_disconnect(con);
    delete con;
  }
};

// Seconds DuckDB takes to load the file into an in-memory table.
double DuckDbLoadSeconds(const std::string& path) {
  std::unique_ptr<duckdb_database, DuckDeleter> db(new duckdb_database());
  if (duckdb_open(nullptr, db.get()) != DuckDBSuccess) return -1;
  std::unique_ptr<duckdb_connection, DuckDeleter> con(new duckdb_connection());
  if (duckdb_connect(*db, con.get()) != DuckDBSuccess) return -1;
  std::string sql = "CREATE TABLE t AS SELECT * FROM read_csv('" + path + "')";
  auto start = std::chrono::steady_clock::now();
  duckdb_result result;
  duckdb_state state = duckdb_query(*con, sql.c_str(), &result);
  auto end = std::chrono::steady_clock::now();
  duckdb_destroy_result(&result);
  if (state != DuckDBSuccess) return -1;
  return std::chrono::duration<double>(end - start).count();
}

void BM_ParseCsv(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
  const std::string csv = GenerateCsv(bytes);
  ks::testing::TempDir dir;
  const std::string path = (dir / "bench.csv").string();
  std::ofstream(path, std::ios::binary) << csv;
  std::vector<double> ours;
  std::vector<double> duck;
  int duck_failures = 0;  // a shared machine may refuse DuckDB its memory
  long peak_kb = 0;
  long extra_kb = 0;
  for (auto _ : state) {
    // DuckDB's run and ours take turns, so that both see the same machine.
    if (const double seconds = DuckDbLoadSeconds(path); seconds >= 0) {
      duck.push_back(seconds);
    } else {
      ++duck_failures;
    }
    std::string copy = csv;
    ResetPeakRss();
    const long before_kb = StatusKb("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    auto parsed = Parse(std::move(copy), "bench.csv", "");
    auto end = std::chrono::steady_clock::now();
    peak_kb = std::max(peak_kb, PeakRssKb());
    extra_kb = std::max(extra_kb, PeakRssKb() - before_kb);
    benchmark::DoNotOptimize(parsed.rows.Len());
    double seconds = std::chrono::duration<double>(end - start).count();
    ours.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  const double ours_median = Median(ours);
  const double duck_median = Median(duck);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(csv.size()));
  state.counters["peak_rss_mb"] = static_cast<double>(peak_kb) / 1024.0;
  // Above what the process held before the parse (the generated text and
  // the copy handed to Parse, whose bytes it keeps as the cells' storage).
  state.counters["parse_extra_mb"] = static_cast<double>(extra_kb) / 1024.0;
  state.counters["extra_per_file"] =
      static_cast<double>(extra_kb) * 1024.0 / static_cast<double>(csv.size());
  state.counters["ours_s"] = ours_median;
  state.counters["duckdb_s"] = duck_median;
  state.counters["ratio"] = duck_median > 0 ? ours_median / duck_median : 0;
  state.counters["duckdb_failures"] = duck_failures;
}
BENCHMARK(BM_ParseCsv)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

const std::vector<std::string>& NumberCells() {
  static const auto* cells =
      new std::vector<std::string>{"1234", "1,234.50",    "₹ 1,24,500", "(1,234)", "$-5",
                                   "12.5", "Rs. 2,500/-", "0.000123",   "abc",     "1e5"};
  return *cells;
}

void BM_ParseNumber(benchmark::State& state) {
  const auto& cells = NumberCells();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ks::files::readers::ParseNumber(cells[i]));
    i = i + 1 == cells.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseNumber);

void BM_ParseDate(benchmark::State& state) {
  static const std::vector<std::string> kCells = {
      "2024-03-05",           "05/03/2024", "12/25/2024", "5 Jan 2024", "January 5, 2024",
      "2024-03-05T14:30:00Z", "Mar-24",     "hello",      "1234"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ks::files::readers::ParseDate(kCells[i], ""));
    i = i + 1 == kCells.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseDate);

void BM_ClassifySeparators(benchmark::State& state) {
  const auto& cells = NumberCells();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ks::files::readers::ClassifySeparators(cells[i]));
    i = i + 1 == cells.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ClassifySeparators);

}  // namespace
