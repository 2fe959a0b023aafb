// Time and peak memory of reading a Parquet file into text cells, against
// DuckDB loading the same file into a table in the same run.
//
// BM_ReadParquet/<thousands of rows> (ten mixed columns) reports: ours_s
// (seconds of ReadParquet), duckdb_s (seconds DuckDB takes to load the file
// into an in-memory table), ratio (ours / DuckDB's), the times being medians
// of five runs taken in turn with DuckDB's; text_mb (the bytes of every cell
// of the result), peak_extra_mb and duckdb_peak_extra_mb (the resident
// high-water mark above what the process held before the run, the largest
// of the five), memory_ratio (peak_extra_mb / text_mb) and memory_vs_duckdb
// (peak_extra_mb / duckdb_peak_extra_mb); ours_cpu_s and duckdb_cpu_s (the
// process's processor seconds, all threads, over the same runs, medians) and
// cpu_ratio, steadier than the times on a machine others share. The file is
// generated into a temporary folder.
#include <benchmark/benchmark.h>
#include <duckdb.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files/readers/parquet/parquet.h"
#include "measure.h"
#include "support/temp_dir.h"

namespace {

using ks::bench::Median;
using ks::bench::PeakRssKb;
using ks::bench::ResetPeakRss;
using ks::bench::RssKb;

struct Duck {
  duckdb_database db = nullptr;
  duckdb_connection con = nullptr;
  Duck() {
    duckdb_open(nullptr, &db);
    duckdb_connect(db, &con);
  }
  ~Duck() {
    duckdb_disconnect(&con);
    duckdb_close(&db);
  }
  bool Exec(const std::string& sql) {
    duckdb_result result;
    const bool ok = duckdb_query(con, sql.c_str(), &result) == DuckDBSuccess;
    duckdb_destroy_result(&result);
    return ok;
  }
};

// An id, a short code, a name, an integer, a double, a decimal, a date, a
// timestamp, a flag and a sometimes-missing note.
bool WriteParquet(const std::string& path, int64_t rows) {
  Duck duck;
  return duck.Exec(
      "COPY (SELECT i AS id, 'C' || (i % 97)::VARCHAR AS code, "
      "['alpha','bravo','charlie','delta','echo'][1 + i % 5] || ' ' || (i % 1000)::VARCHAR AS "
      "name, "
      "(i * 7919 % 100000)::INTEGER AS qty, (i % 10007) / 7.0 AS ratio, "
      "((i * 31) % 1000000 / 100.0)::DECIMAL(12,2) AS price, "
      "DATE '2015-01-01' + (i % 3650)::INTEGER AS day, "
      "TIMESTAMP '2020-01-01 00:00:00' + to_seconds(i * 37) AS at, "
      "i % 3 = 0 AS flag, CASE WHEN i % 4 = 0 THEN NULL ELSE 'note ' || (i % 13)::VARCHAR END AS "
      "note "
      "FROM range(" +
      std::to_string(rows) + ") t(i)) TO '" + path + "' (FORMAT PARQUET)");
}

// Seconds DuckDB takes to load the file into an in-memory table (-1 when
// it fails: a shared machine may refuse it its memory), and the resident
// high-water mark above what the process held before.
struct DuckRun {
  double seconds = -1;
  double cpu_seconds = 0;
  long extra_kb = 0;
};

// Processor seconds the process has used so far, on all its threads.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

DuckRun DuckLoad(const std::string& path) {
  ResetPeakRss();
  const long before_kb = RssKb();
  DuckRun run;
  {
    Duck duck;
    const double cpu_start = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = duck.Exec("CREATE TABLE t AS SELECT * FROM read_parquet('" + path + "')");
    const auto end = std::chrono::steady_clock::now();
    run.cpu_seconds = CpuSeconds() - cpu_start;
    if (ok) run.seconds = std::chrono::duration<double>(end - start).count();
    run.extra_kb = PeakRssKb() - before_kb;
  }
  return run;
}

void BM_ReadParquet(benchmark::State& state) {
  const int64_t rows = state.range(0) * 1000;
  ks::testing::TempDir dir;
  const std::string path = (dir / "bench.parquet").string();
  if (!WriteParquet(path, rows)) {
    state.SkipWithError("could not write the Parquet file");
    return;
  }
  std::string data;
  {
    std::ifstream in(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<double> ours;
  std::vector<double> duck;
  std::vector<double> ours_cpu;
  std::vector<double> duck_cpu;
  int duck_failures = 0;
  long extra_kb = 0;
  long duck_extra_kb = 0;
  double text_bytes = 0;
  for (auto _ : state) {
    // DuckDB's run and ours take turns, so that both see the same machine.
    const DuckRun duck_run = DuckLoad(path);
    if (duck_run.seconds >= 0) {
      duck.push_back(duck_run.seconds);
      duck_cpu.push_back(duck_run.cpu_seconds);
      duck_extra_kb = std::max(duck_extra_kb, duck_run.extra_kb);
    } else {
      ++duck_failures;
    }
    ResetPeakRss();
    const long before_kb = RssKb();
    const double cpu_start = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto read = ks::files::readers::parquet::ReadParquet(data);
    const auto end = std::chrono::steady_clock::now();
    ours_cpu.push_back(CpuSeconds() - cpu_start);
    extra_kb = std::max(extra_kb, PeakRssKb() - before_kb);
    text_bytes = 0;
    for (size_t i = 0; i < read.rows.size(); ++i) {
      for (std::string_view cell : read.rows[i]) text_bytes += static_cast<double>(cell.size());
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    ours.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  const double ours_median = Median(ours);
  const double duck_median = Median(duck);
  state.counters["ours_s"] = ours_median;
  state.counters["duckdb_s"] = duck_median;
  state.counters["ratio"] = duck_median > 0 ? ours_median / duck_median : 0;
  const double ours_cpu_median = Median(ours_cpu);
  const double duck_cpu_median = Median(duck_cpu);
  state.counters["ours_cpu_s"] = ours_cpu_median;
  state.counters["duckdb_cpu_s"] = duck_cpu_median;
  state.counters["cpu_ratio"] = duck_cpu_median > 0 ? ours_cpu_median / duck_cpu_median : 0;
  state.counters["duckdb_failures"] = duck_failures;
  state.counters["text_mb"] = text_bytes / 1048576.0;
  state.counters["peak_extra_mb"] = static_cast<double>(extra_kb) / 1024.0;
  state.counters["duckdb_peak_extra_mb"] = static_cast<double>(duck_extra_kb) / 1024.0;
  state.counters["memory_ratio"] =
      text_bytes > 0 ? static_cast<double>(extra_kb) * 1024.0 / text_bytes : 0;
  state.counters["memory_vs_duckdb"] =
      duck_extra_kb > 0 ? static_cast<double>(extra_kb) / static_cast<double>(duck_extra_kb) : 0;
}
BENCHMARK(BM_ReadParquet)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
