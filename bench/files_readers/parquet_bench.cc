// Time and peak memory of reading a Parquet file into text cells, against
// DuckDB loading the same file into a table in the same run.
//
// BM_ReadParquet/<thousands of rows> (ten mixed columns) reports: seconds of
// ReadParquet, duckdb_s (seconds DuckDB takes to load the file into an
// in-memory table), ratio (ours / DuckDB's), text_mb (the bytes of every cell
// of the result), peak_extra_mb (the resident high-water mark above what the
// process held before the read) and memory_ratio (peak_extra_mb / text_mb).
// The file is generated into a temporary folder.
#include <benchmark/benchmark.h>
#include <duckdb.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "files/readers/parquet/parquet.h"
#include "support/temp_dir.h"

namespace {

long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == field) {
      long kb = 0;
      status >> kb;
      return kb;
    }
    std::getline(status, key);
  }
  return 0;
}

void ResetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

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

double DuckLoadSeconds(const std::string& path) {
  Duck duck;
  const auto start = std::chrono::steady_clock::now();
  const bool ok = duck.Exec("CREATE TABLE t AS SELECT * FROM read_parquet('" + path + "')");
  const auto end = std::chrono::steady_clock::now();
  return ok ? std::chrono::duration<double>(end - start).count() : -1;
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
  double ours = 0;
  double duck = 0;
  long extra_kb = 0;
  double text_bytes = 0;
  for (auto _ : state) {
    duck += DuckLoadSeconds(path);
    ResetPeakRss();
    const long before_kb = StatusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    auto read = ks::files::readers::parquet::ReadParquet(data);
    const auto end = std::chrono::steady_clock::now();
    extra_kb = std::max(extra_kb, StatusKb("VmHWM:") - before_kb);
    text_bytes = 0;
    for (size_t i = 0; i < read.rows.size(); ++i) {
      for (std::string_view cell : read.rows[i]) text_bytes += static_cast<double>(cell.size());
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    ours += seconds;
    state.SetIterationTime(seconds);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["duckdb_s"] = duck / n;
  state.counters["ours_s"] = ours / n;
  state.counters["ratio"] = duck > 0 ? ours / duck : 0;
  state.counters["text_mb"] = text_bytes / 1048576.0;
  state.counters["peak_extra_mb"] = static_cast<double>(extra_kb) / 1024.0;
  state.counters["memory_ratio"] =
      text_bytes > 0 ? static_cast<double>(extra_kb) * 1024.0 / text_bytes : 0;
}
BENCHMARK(BM_ReadParquet)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
