// A CSV file of 1 M rows × 20 columns loaded end to end by the files engine
// (read, detect the dialect, infer the types, find total rows, cast and
// load, refused rows kept) against DuckDB's own
// CREATE TABLE t AS SELECT * FROM read_csv(...) of the same file in the same
// run, each into a fresh database file. Compare the rows/s counters.
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/duck/duck.h"
#include "files/engine/engine.h"
#include "files/readers/parse.h"
#include "files/store/store.h"
#include "support/temp_dir.h"

namespace ks::files::engine {
namespace {

namespace store = ks::files::store;

constexpr int kRows = 1'000'000;
constexpr int kColumns = 20;

// Five whole-number, five decimal, three date, two yes/no and five text columns.
std::string Cell(int row, int column) {
  if (column < 5) return std::to_string(row * 7 + column);
  if (column < 10) return absl::StrCat(row % 100000, ".", (row * 13 + column) % 100);
  if (column < 13) {
    int month = 1 + row % 12;
    return absl::StrCat(2000 + row % 25, month < 10 ? "-0" : "-", month, "-", 10 + row % 18);
  }
  if (column < 15) return row % 3 == 0 ? "true" : "false";
  return absl::StrCat("text ", row % 1000, " of column ", column);
}

struct Fixture {
  Fixture() {
    std::ofstream out(path());
    std::vector<std::string> names;
    for (int c = 0; c < kColumns; c++) names.push_back(absl::StrCat("c", c));
    out << absl::StrJoin(names, ",") << "\n";
    std::vector<std::string> cells(kColumns);
    for (int r = 0; r < kRows; r++) {
      for (int c = 0; c < kColumns; c++) cells[c] = Cell(r, c);
      out << absl::StrJoin(cells, ",") << "\n";
    }
  }
  std::string path() const { return (dir.path() / "rows.csv").string(); }
  std::string Bytes() const {
    std::ifstream in(path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  testing::TempDir dir;
};

// Destroyed at exit, which removes the file.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void SetRate(benchmark::State& state) {
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kRows) * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

void BM_EngineLoadCsv(benchmark::State& state) {
  Fixture& f = Shared();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string bytes = f.Bytes();
    std::string folder = (f.dir.path() / absl::StrCat("engine", run++)).string();
    std::shared_ptr<Engine> engine = Engine::Open(folder);
    state.ResumeTiming();
    LoadReport report = engine->Load(Context(), std::move(bytes), "rows.csv", "", {});
    if (report.rows_loaded != kRows) state.SkipWithError("not every row was loaded");
    state.PauseTiming();
    engine->Close();
    engine.reset();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  SetRate(state);
}

// The reading alone (detect, parse, infer), for the share of the whole.
void BM_ReadOnly(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    std::string bytes = f.Bytes();
    state.ResumeTiming();
    ks::files::core::Parsed parsed = ks::files::readers::Parse(std::move(bytes), "rows.csv", "");
    benchmark::DoNotOptimize(parsed.rows.Len());
  }
  SetRate(state);
}

void BM_DuckReadCsv(benchmark::State& state) {
  Fixture& f = Shared();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = (f.dir.path() / absl::StrCat("peer", run++, ".duckdb")).string();
    auto db = std::make_unique<ks::files::duck::Database>(path);
    auto conn = std::make_unique<ks::files::duck::Connection>(*db);
    // The same worker threads the files database gets.
    ks::files::duck::Exec(
        conn->get(),
        absl::StrCat("SET threads = ", store::ThreadsFor(std::thread::hardware_concurrency())));
    state.ResumeTiming();
    ks::files::duck::Exec(conn->get(), absl::StrCat("CREATE TABLE t AS SELECT * FROM read_csv(",
                                                    store::Literal(f.path()), ")"));
    state.PauseTiming();
    ks::files::duck::Exec(conn->get(), "CHECKPOINT");
    conn.reset();
    db.reset();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  SetRate(state);
}

BENCHMARK(BM_EngineLoadCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DuckReadCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace ks::files::engine
