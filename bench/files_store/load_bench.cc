// Typed appends into the files database: the appender loader (text cells read
// and converted by the program, then appended) against DuckDB's own
// INSERT INTO t SELECT * FROM read_csv(...) of the same rows in the same run.
// Both write into a fresh database file. Compare the rows/s counters.
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/core/rows.h"
#include "files/duck/duck.h"
#include "files/engine/typed_load.h"
#include "files/store/store.h"
#include "support/temp_dir.h"

namespace ks::files::engine {
namespace {

namespace core = ks::files::core;
namespace store = ks::files::store;

// Times two routes for loading the same typed rows into a new DuckDB file. A shared fixture holds
// the rows both as cells in memory, for the appender, and as a CSV file, for read_csv. Each
// iteration opens its own database with the clock paused, times the load alone, then checkpoints
// and closes with the clock paused again. The column count and type list below drive the cell
// texts, the column definitions and the SQL, so both routes load the same schema.
constexpr int kColumns = 20;
// The position is the column number. The names are pasted into SQL, so they must be DuckDB types,
// and Cell compares them exactly: a type it does not test for gets the "text ..." form.
const char* const kTypes[kColumns] = {"BIGINT",  "BIGINT",  "BIGINT",  "BIGINT",  "BIGINT",
                                      "DOUBLE",  "DOUBLE",  "DOUBLE",  "DOUBLE",  "DOUBLE",
                                      "DATE",    "DATE",    "DATE",    "BOOLEAN", "BOOLEAN",
                                      "VARCHAR", "VARCHAR", "VARCHAR", "VARCHAR", "VARCHAR"};

std::string Cell(int row, int column) {
  const std::string type = kTypes[column];
  if (type == "BIGINT") return std::to_string(row * 7 + column);
  // Row 7, column 5 gives 7 * 13 + 5 = 96, so "7.96". The int product row * 13 would overflow at
  // about 165 million rows.
  if (type == "DOUBLE") return absl::StrCat(row, ".", (row * 13 + column) % 100);
  // Row 11 gives "2011-12-21". Days run from 10 to 27, so they need no padding and exist in every
  // month; only the month may need a leading zero.
  if (type == "DATE")
    return absl::StrCat(2000 + row % 25, "-", 1 + row % 12 < 10 ? "0" : "", 1 + row % 12, "-",
                        10 + row % 18);
  if (type == "BOOLEAN") return row % 3 == 0 ? "true" : "false";
  return absl::StrCat("text ", row % 1000, " of column ", column);
}

// The same rows as text cells and as a CSV file, made once.
struct Fixture {
  explicit Fixture(int rows) : table(Names()) {
    // The stream is local to the constructor, so the file is flushed and closed before a benchmark
    // can read it.
    std::ofstream csv(dir.path() / "rows.csv");
    csv << absl::StrJoin(Names(), ",") << "\n";
    std::vector<std::string> cells(kColumns);
    std::vector<std::string_view> views(kColumns);
    for (int r = 0; r < rows; r++) {
      for (int c = 0; c < kColumns; c++) {
        cells[c] = Cell(r, c);
        views[c] = table.Keep(cells[c]);
      }
      table.data.push_back(views);
      // A plain join is valid CSV only because Cell never produces a comma, a quote or a line
      // break. A new kind of cell containing one would need quoting here.
      csv << absl::StrJoin(cells, ",") << "\n";
    }
    for (int c = 0; c < kColumns; c++) {
      core::ColumnDef def;
      def.original_name = def.name = Names()[c];
      def.duck_db_type = kTypes[c];
      defs.push_back(def);
    }
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int c = 0; c < kColumns; c++) names.push_back(absl::StrCat("c", c));
    return names;
  }

  testing::TempDir dir;
  core::Rows table;
  std::vector<core::ColumnDef> defs;
};

// Destroyed at exit, which removes its files.
Fixture& Shared(int rows) {
  static std::unique_ptr<Fixture> fixture;
  if (fixture == nullptr || static_cast<int>(fixture->table.Len()) != rows) {
    // One fixture is kept at a time. Asking for another row count replaces it, which ends
    // references handed out earlier, and the new one is complete before the old one is freed, so
    // both briefly take up memory.
    fixture = std::make_unique<Fixture>(rows);
  }
  return *fixture;
}

void BM_AppenderLoad(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  auto loader = NewAppenderLoader();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The number gives each iteration its own file, since earlier files stay in the fixture's
    // folder.
    std::string path = (f.dir.path() / absl::StrCat("append", run++, ".duckdb")).string();
    auto st = store::Store::Open(path);
    state.ResumeTiming();
    IngestResult result = loader->Ingest(Context(), *st, f.table, f.defs, "rows.csv", {});
    benchmark::DoNotOptimize(result.rows_ingested);
    state.PauseTiming();
    // Done explicitly while the clock is paused, because st itself is destroyed only after timing
    // has resumed.
    st->CheckpointAndClose();
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_DuckReadCsvInsert(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  std::vector<std::string> columns;
  std::vector<std::string> types;
  for (int c = 0; c < kColumns; c++) {
    columns.push_back(absl::StrCat("c", c, " ", kTypes[c]));
    // The same column in two notations: "c0 BIGINT" for CREATE TABLE and "'c0': 'BIGINT'" for
    // read_csv, which then has no types to guess during the timed statement.
    types.push_back(absl::StrCat("'c", c, "': '", kTypes[c], "'"));
  }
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
    ks::files::duck::Exec(conn->get(),
                          absl::StrCat("CREATE TABLE t (", absl::StrJoin(columns, ", "), ")"));
    state.ResumeTiming();
    ks::files::duck::Exec(
        conn->get(),
        absl::StrCat("INSERT INTO t SELECT * FROM read_csv('", (f.dir.path() / "rows.csv").string(),
                     "', header = true, columns = {", absl::StrJoin(types, ", "), "})"));
    state.PauseTiming();
    ks::files::duck::Exec(conn->get(), "CHECKPOINT");
    // The connection goes before its database, and both before timing resumes, so closing the file
    // is not counted.
    conn.reset();
    db.reset();
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AppenderLoad)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_DuckReadCsvInsert)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace ks::files::engine
