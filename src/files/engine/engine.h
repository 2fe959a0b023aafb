// File: files/engine/engine.h
//
// The files engine owns the open files database and carries out the changes
// to it that must not overlap: it reads and previews uploads, loads a file as
// a new dataset or an append, deletes datasets, undoes loads and converts text
// columns that hold dates. Other parts reach the database through St().
//
// The application opens one engine over its "files" folder and attaches it;
// the files source always works on the engine attached last (Current).
//
// Locks: the load lock serialises every write the engine starts (loads,
// deletion, undo, date conversion); reading and profiling a file happen before
// it is taken. The store's write lock is always taken inside the load lock.
// Busy() tells whether a load is under way (reading included).
//
// Example:
//   std::shared_ptr<Engine> engine = Engine::Open(data_dir + "/files", log);
//   Attach(engine);
//   LoadReport report = engine->Load(ctx, bytes, "sales.csv", "", {.actor = "ana"});
//   ...
//   Detach(engine);
//   engine->Close();
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "files/engine/disk_room.h"
#include "files/engine/text_dates.h"
#include "files/engine/typed_load.h"
#include "files/store/store.h"
#include "logging/slog/slog.h"

namespace ks::files::engine {

// An upload that cannot be read or loaded: "the file could not be read: " and
// the sentence for the user. Recognised through wrapping with ks::Is.
class UnreadableError : public InvalidArgument {
 public:
  explicit UnreadableError(std::string_view sentence);
};

// The column kind ("date", "bool", "number", "text", "other") of a DuckDB
// type name.
std::string KindOf(std::string_view type);

struct PreviewColumn {
  std::string name;
  std::string original;
  std::string type;
  std::string kind;
  std::string note;
};

struct Preview {
  std::string filename;
  std::vector<nlohmann::ordered_json> sheets;  // "name", "rows", "columns"
  std::string sheet;
  int64_t rows = 0;
  std::vector<PreviewColumn> columns;
  std::vector<nlohmann::json> first_rows;
  int64_t issues = 0;
  std::vector<std::string> warnings;

  nlohmann::ordered_json ToJson() const;
};

struct LoadOptions {
  std::string actor;
  std::string description;
  int64_t append_to = 0;  // 0 or less makes a new dataset
};

struct LoadReport {
  int64_t dataset_id = 0;
  std::string table;
  std::string filename;
  std::string sheet;
  int64_t rows_loaded = 0;
  int64_t rows_rejected = 0;
  int64_t rows_set_aside = 0;
  int64_t columns = 0;
  nlohmann::json fixes = nlohmann::json::array();  // {"id", "title", "action"} per fix applied
  // The quality scores before and after the recommended fixes; null when absent.
  nlohmann::ordered_json score_before;
  nlohmann::ordered_json score_after;

  nlohmann::ordered_json ToJson() const;
};

class Engine {
 public:
  // Opens files.duckdb in `folder`. Without a loader the appender loader is used; without a
  // free-space probe, the file system's own reading.
  static std::shared_ptr<Engine> Open(const std::string& folder, slog::Logger log = {},
                                      std::unique_ptr<TypedLoader> loader = nullptr,
                                      FreeSpaceFn free_space = {});

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  ks::files::store::Store& St() { return *store_; }
  // The load lock, held until the returned lock is destroyed: no write the engine starts can
  // run meanwhile (a backup copies the database file under it).
  [[nodiscard]] std::unique_lock<std::mutex> LoadLock() { return std::unique_lock(load_mu_); }
  bool Busy() const { return busy_.load() > 0; }

  // Checkpoints and closes the database.
  void Close();

  // Reads the file without touching the database; a long read stops once `ctx` ends.
  Preview PreviewFile(std::string bytes, const std::string& filename, const std::string& sheet,
                      const Context& ctx = {});

  // Reads the file and loads it as a new dataset or an append, then records
  // an "ingest" audit entry. Unreadable files and loads in which no row fits
  // give UnreadableError. Refused with KS3-3010 before reading when the disk
  // has less than twice the file's size free, and when the load runs out of
  // disk space (what it wrote is given back to the disk).
  LoadReport Load(const Context& ctx, std::string bytes, const std::string& filename,
                  const std::string& sheet, const LoadOptions& options);

  // The import wizard's typed load, under the load lock; KS3-3010 when it runs
  // out of disk space.
  IngestResult Ingest(const Context& ctx, const ks::files::core::Rows& rows,
                      const std::vector<ks::files::core::ColumnDef>& columns,
                      const std::string& filename, const IngestOptions& options);

  // Deletes a dataset; a dataset that does not exist is no error.
  void Drop(const Context& ctx, int64_t dataset_id);
  // Undoes the dataset's newest load; refusals are store::UndoError.
  void UndoLastLoad(const Context& ctx, int64_t dataset_id);

  // The dataset's text columns whose values all read as dates.
  std::vector<TextDateColumn> TextDates(const Context& ctx, int64_t dataset_id);
  // Converts the columns TextDates found to DATE, under the load lock.
  void DatesFromText(const Context& ctx, int64_t dataset_id,
                     const std::vector<TextDateColumn>& columns);

 private:
  Engine(std::unique_ptr<ks::files::store::Store> store, std::unique_ptr<TypedLoader> loader,
         FreeSpaceFn free_space);
  // Hands back to the disk what a load that ran out of space wrote, then throws DiskFull.
  [[noreturn]] void GiveBackSpace(const std::string& error);

  std::unique_ptr<ks::files::store::Store> store_;
  std::unique_ptr<TypedLoader> loader_;
  const FreeSpaceFn free_space_;
  std::mutex load_mu_;  // the load lock
  std::atomic<int> busy_{0};
};

// The engines attached, last one serving the files source.
void Attach(std::shared_ptr<Engine> engine);
void Detach(const std::shared_ptr<Engine>& engine);
// The last engine attached; throws Unavailable "the files engine is not open".
std::shared_ptr<Engine> Current();

}  // namespace ks::files::engine
