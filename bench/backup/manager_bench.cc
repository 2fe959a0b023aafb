// A backup through the manager against the obvious way of copying the same two databases, in
// the same run: BM_ManagerBackUp takes a backup of an app.db of N MB and a files.duckdb of about
// 5N MB (through the running files engine, as the application does), BM_PlainCopies copies them
// with SQLite's online backup and DuckDB's COPY FROM DATABASE. The goal is at most 1.2 times the
// plain copies. N is the argument; KS_BENCH_BACKUP_MB replaces the default sizes (1024 for the
// sizes the goal is set at).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "backup/files_source.h"
#include "backup/manager.h"
#include "files/duck/duck.h"
#include "files/engine/engine.h"
#include "store/sqlite.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kRowsPerMb = 25000;  // DuckDB keeps about 40 bytes a row of the table below

// A data folder with an app.db of `mb` MB and a files.duckdb of about five times that.
struct DataFolder {
  explicit DataFolder(int64_t mb) {
    ks::store::Conn app = ks::store::Conn::Open(ks::store::FileUri((dir / "app.db").string()),
                                                ks::store::Conn::Mode::kReadWriteCreate);
    app.Exec(
        "CREATE TABLE users (id INTEGER PRIMARY KEY); CREATE TABLE sources (id INTEGER);"
        "CREATE TABLE blobs (b BLOB); INSERT INTO users VALUES (1);");
    app.Exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
             std::to_string(mb) + ") INSERT INTO blobs SELECT randomblob(1048576) FROM n");
    engine = ks::files::engine::Engine::Open((dir / "files").string());
    engine->St().Exec({},
                      "CREATE TABLE big AS SELECT range AS id, md5(range::VARCHAR) AS v "
                      "FROM range(" +
                          std::to_string(5 * mb * kRowsPerMb) + ")");
    engine->St().Checkpoint();
  }
  ~DataFolder() { engine->Close(); }

  ks::testing::TempDir dir;
  std::shared_ptr<ks::files::engine::Engine> engine;
};

int64_t Megabytes(const benchmark::State& state) {
  const char* mb = std::getenv("KS_BENCH_BACKUP_MB");
  return mb != nullptr ? std::atoll(mb) : state.range(0);
}

void BM_ManagerBackUp(benchmark::State& state) {
  DataFolder data(Megabytes(state));
  const fs::path app_db = data.dir / "app.db";
  ks::backup::Manager manager({
      .dir = data.dir / "backups",
      .keep = 1,
      .copy_app_db =
          [&app_db](const fs::path& target) {
            ks::store::Conn db = ks::store::Conn::Open(ks::store::FileUri(app_db.string()),
                                                       ks::store::Conn::Mode::kReadOnly);
            db.Run("VACUUM INTO ?", target.string());
          },
      .files_db = std::make_shared<ks::backup::EngineFiles>(*data.engine),
  });
  int64_t bytes = 0;
  for (auto _ : state) bytes = manager.BackUp(ks::Context(), "manual").bytes;
  state.counters["backup_mb"] = static_cast<double>(bytes) / (1 << 20);
}

void BM_PlainCopies(benchmark::State& state) {
  DataFolder data(Megabytes(state));
  int round = 0;
  for (auto _ : state) {
    const fs::path target = data.dir / ("plain-" + std::to_string(round++));
    fs::create_directory(target);
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2((data.dir / "app.db").c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open((target / "app.db").c_str(), &to);
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
    sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    sqlite3_close(to);
    sqlite3_close(from);
    // The engine's own database refuses ATTACH, so the plain copy has the file to itself.
    data.engine->Close();
    {
      const ks::files::duck::Database db(":memory:");
      const ks::files::duck::Connection conn(db);
      ks::files::duck::Exec(
          conn.get(),
          "ATTACH '" + (data.dir / "files" / "files.duckdb").string() + "' AS src (READ_ONLY)");
      ks::files::duck::Exec(conn.get(),
                            "ATTACH '" + (target / "files.duckdb").string() + "' AS dst");
      ks::files::duck::Exec(conn.get(), "COPY FROM DATABASE src TO dst");
      ks::files::duck::Exec(conn.get(), "DETACH dst");
    }
    state.PauseTiming();
    data.engine = ks::files::engine::Engine::Open((data.dir / "files").string());
    fs::remove_all(target);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ManagerBackUp)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainCopies)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
