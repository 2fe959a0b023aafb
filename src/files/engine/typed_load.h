// File: files/engine/typed_load.h
//
// Typed loading: writes the rows of a read file into the files database as a
// new dataset or as an append to one. Every cell is cast by its column's
// definition; a row in which any cell does not fit is left out and reported
// with all of its reasons. The other rows go to a staging table
// ("_ks_incoming_" and 16 random hex digits), which then either becomes the
// new dataset table (renamed and registered with its column record) or is
// inserted into an existing dataset, column by column name, after the
// dataset was copied so that the append can be undone.
//
// The staging table is filled outside the store's write lock; the lock is
// held only while the dataset is named and registered, or copied and
// appended to. Each of those steps is one transaction, so a crash leaves the
// dataset as it was; a staging table is dropped on every way out.
//
// Example:
//   std::unique_ptr<TypedLoader> loader = NewAppenderLoader();
//   IngestResult r = loader->Ingest(ctx, store, parsed.rows, defs, "sales.csv", {});
//   // r.table_name == "ds_1_sales", r.rejected lists the rows left out
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "files/core/parsed.h"
#include "files/core/progress.h"
#include "files/core/rows.h"
#include "files/store/store.h"

namespace ks::files::engine {

struct IngestResult;

struct IngestOptions {
  std::string actor;        // who loads; recorded with the load
  std::string description;  // a new dataset's description, trimmed
  int64_t append_to = 0;    // dataset id to append to; 0 or less makes a new dataset
  // Rows left out of the load as totals: a new dataset records their count
  // and what they took off each numeric column's sum.
  std::optional<ks::files::core::Rows> excluded;
  // Told of the stages "convert" (rows cast so far, every 5,000, with the
  // number refused) and "save"; may stop the load by throwing. None: no reports.
  ks::files::core::Progress* progress = nullptr;
  // Runs inside the transaction that registers the rows and records the
  // load, after the load is recorded (result.load_id is set): what it writes
  // on `conn` lands together with the rows or not at all. The store's write
  // lock is held. A throw abandons the whole load.
  std::function<void(ks::files::store::Conn& conn, const IngestResult& result)> in_transaction;
};

// A row that did not fit its columns.
struct RejectedRow {
  int64_t row = 0;                   // its number in the file (Rows::RowNum)
  std::vector<std::string> reasons;  // every reason, in definition order
  nlohmann::json values;             // the row's raw cells by column name
};

// One reason of one row; a load keeps the first kMaxLoadErrors of them.
struct LoadError {
  int64_t row_index = 0;  // position among the rows handed in, from 0
  std::string reason;
};
inline constexpr size_t kMaxLoadErrors = 200;

struct IngestResult {
  int64_t dataset_id = 0;
  std::string table_name;
  int64_t rows_ingested = 0;
  int64_t rows_rejected = 0;  // rows handed in minus rows written
  int64_t total_rows = 0;     // rows handed in
  std::vector<LoadError> errors;
  bool appended = false;
  std::string snapshot;  // the copy taken before an append
  int64_t load_id = 0;   // the load's record in _meta_dataset_loads
  std::vector<RejectedRow> rejected;
};

// A load that cannot be made: no row fits (every row is in rejected), the
// dataset to append to does not exist, or the file's columns do not match
// it. what() is a sentence for the user.
class IngestError : public KindError {
 public:
  explicit IngestError(const std::string& message, std::vector<RejectedRow> rejected = {})
      : KindError(message), rejected_(std::move(rejected)) {}
  std::string Msg() const { return what(); }
  const std::vector<RejectedRow>& rejected() const { return rejected_; }

 private:
  std::vector<RejectedRow> rejected_;
};

class TypedLoader {
 public:
  virtual ~TypedLoader() = default;

  // Loads `rows` under the columns `columns` (by their original names).
  // REQUIRES: the caller holds the files engine's load lock; the loader takes
  // the store's write lock itself.
  virtual IngestResult Ingest(const Context& ctx, ks::files::store::Store& store,
                              const ks::files::core::Rows& rows,
                              const std::vector<ks::files::core::ColumnDef>& columns,
                              const std::string& filename, const IngestOptions& options) = 0;
};

// The loader over DuckDB's appender. Cells are trimmed; a blank cell or one
// of the column's blank tokens (compared lower-cased) is NULL; BIGINT,
// DOUBLE, BOOLEAN and DATE cells are read as the file readers read them; a
// type other than those five keeps the trimmed text. Rows are cast on
// several threads and appended in file order.
std::unique_ptr<TypedLoader> NewAppenderLoader();

// The sentence of a load in which no row fits: the count, the two most
// common reasons with their counts, and what to check.
std::string NoRowsMessage(int64_t total_rows,
                          const std::vector<std::pair<std::string, int64_t>>& reason_counts);

}  // namespace ks::files::engine
