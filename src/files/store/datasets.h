// File: files/store/datasets.h
//
// Datasets of the files database: every loaded file is one table
// ("ds_<id>_<name>") and one row of _meta_datasets. Loads into a dataset are
// recorded in _meta_dataset_loads; each append first copies the table
// ("_dq_snap_<id>_<version>") so that the newest loads can be undone, and
// every dataset keeps the copies of its newest UndoKeep() appends.
//
// Dataset ids are never reused: the highest id ever given is kept, so a file
// loaded after the newest dataset was deleted gets a fresh id and table name.
// Writers that change several tables (recording a load, undo, deletion) do so
// in one transaction, so a crash leaves either the old or the new state.
//
// Locks: functions taking a Conn run inside the caller's hold of the write
// lock (Store::Lock); functions taking a Store take the lock themselves where
// noted. The files engine's load lock is always taken first.
//
// Example:
//   auto write = store.Lock();
//   Conn conn = store.Connect();
//   Transaction tx(conn);
//   int64_t id = NextDatasetId(conn);
//   ...
//   tx.Commit();
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "files/store/store.h"

namespace ks::files::store {

// A refused undo; what() is the sentence shown to the user.
class UndoError : public KindError {
 public:
  using KindError::KindError;
  std::string Msg() const { return what(); }
};

// "ds_<id>_<name>": the file name without its extension, every character but
// A-Z, a-z, 0-9 and "_" made "_", trimmed of "_", lower-cased, runs of "_"
// made one, cut to 40 characters; "dataset" when nothing is left.
std::string SafeTableName(std::string_view file_name, int64_t id);

// The decoded column list of a _meta_datasets row (either stored layout);
// empty when absent or not JSON.
std::vector<nlohmann::json> DatasetColumns(const RowMap& row);

// A row value as text: "" for absent or NULL, texts unchanged, others in
// their plain printed form.
std::string Str(const RowMap& row, std::string_view key);
// A row value as an integer: 0 for absent, NULL or non-numeric values;
// doubles cut toward zero; a decimal-integer text read as such.
int64_t Int64(const RowMap& row, std::string_view key);

// How many append copies each dataset keeps: LUMEVALE_UNDO_KEEP, read at
// every call; unset or unreadable gives 3, 0 or less gives 1.
int UndoKeep();

// A new dataset's registration.
struct DatasetRecord {
  int64_t id = 0;
  std::string table_name{};
  std::string original_filename{};
  int64_t row_count = 0;
  std::string columns_json{};
  std::string description{};
  int64_t excluded_row_count = 0;
  std::map<std::string, nlohmann::json> excluded_totals{};
};

// Inside the write lock:
int64_t NextDatasetId(Conn& conn);
void RegisterDataset(Conn& conn, const DatasetRecord& record);
// Copies the dataset table to "_dq_snap_<id>_<version>" and returns the name.
std::string SnapshotForAppend(Conn& conn, int64_t dataset_id, const std::string& table);
void AddRowCount(Conn& conn, int64_t dataset_id, int64_t rows);
// Records a load and prunes copies beyond UndoKeep(). REQUIRES: inside a
// transaction, so that the record and the pruning land together.
int64_t RecordLoad(Conn& conn, int64_t dataset_id, const std::string& filename, int64_t rows_added,
                   const std::string& snapshot_table, const std::string& actor);

// Reads; no lock.
std::vector<RowMap> ListDatasets(Store& store, const Context& ctx);
std::optional<RowMap> GetDataset(Store& store, const Context& ctx, int64_t id);
std::vector<RowMap> ListLoads(Store& store, const Context& ctx, int64_t dataset_id);
int64_t TableRowCount(Store& store, const Context& ctx, const std::string& table);
std::optional<RowMap> FindDatasetWithMatchingSchema(Store& store, const Context& ctx,
                                                    const std::vector<Column>& columns);

struct LoadSummary {
  int64_t loads = 0;
  bool can_undo = false;
  RowMap last;  // version, filename, loaded_at, rows_added of the newest standing load
};
std::map<int64_t, LoadSummary> LoadSummaries(Store& store, const Context& ctx);

// Takes the write lock. Records a load in a transaction of its own.
int64_t RecordLoad(Store& store, const Context& ctx, int64_t dataset_id,
                   const std::string& filename, int64_t rows_added,
                   const std::string& snapshot_table, const std::string& actor);

// Takes the write lock once the dataset is found. Puts the newest standing
// load's copy back in one transaction and returns load_id, version,
// filename, rows_removed and row_count. Refusals are UndoError.
RowMap UndoLastLoad(Store& store, const Context& ctx, int64_t dataset_id);

// Takes the write lock. Drops the dataset table, its side tables and copies
// and deletes its records, all in one transaction. False when no such
// dataset exists.
bool DeleteDataset(Store& store, const Context& ctx, int64_t dataset_id);

// Takes the write lock. Sets column descriptions (blank removes one) and the
// dataset's description. False when no such dataset exists.
bool UpdateDatasetDescriptions(Store& store, const Context& ctx, int64_t dataset_id,
                               const std::optional<std::string>& description,
                               const std::map<std::string, std::string>& column_descriptions);

// found, table_name, original_filename, conversations, messages and up to
// five sample_questions of the questions that used the dataset.
RowMap DatasetUsage(Store& store, const Context& ctx, int64_t dataset_id);

// Takes the write lock. Converts text columns that the column list declares
// as DATE. A column holding any non-blank text that does not read as a date
// is left as text, and its list entry says VARCHAR again. Each column and its
// list entry change together. Returns "table.column" of each converted column.
std::vector<std::string> RepairTextDateColumns(Store& store, const Context& ctx);

// The column list in the standard compact JSON form (keys sorted, "<", ">",
// "&" escaped) that rewrites of columns_json use.
std::string EncodeColumns(const std::vector<nlohmann::json>& columns);

}  // namespace ks::files::store
