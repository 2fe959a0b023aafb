// File: plugins/files/typed_load.h
//
// Typed loading: writes the rows of a read file into the files database as a
// new dataset or as an append to one, each cell converted to its column's
// type. The files engine loads through this interface; AppenderLoader is the
// loader it uses until the full typed loading with its quality checks is
// plugged in.
//
// A load is one transaction on one connection under the store's write lock:
// the dataset table (or the copy taken before an append), the rows, the
// dataset's row and its load record all land together or not at all, so a
// crash mid-load leaves the dataset as it was.
//
// Example:
//   std::unique_ptr<TypedLoader> loader = NewAppenderLoader();
//   IngestResult r = loader->Ingest(ctx, store, parsed.rows, defs, "sales.csv", {});
//   // r.table_name == "ds_1_sales"
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "files/core/parsed.h"
#include "files/core/rows.h"
#include "files/store/store.h"

namespace ks::plugins::files {

struct IngestOptions {
  std::string actor;              // who loads; recorded with the load
  std::string description;        // a new dataset's description, trimmed
  int64_t append_to = 0;          // dataset id to append to; 0 or less makes a new dataset
  std::vector<int64_t> excluded;  // row indexes left out of the load
};

struct IngestResult {
  int64_t dataset_id = 0;
  std::string table_name;
  int64_t rows_ingested = 0;
  int64_t rows_rejected = 0;      // rows with a value that does not fit its column's type
  std::vector<int64_t> rejected;  // their indexes, in order
};

// A load that cannot be made from this file; what() is a sentence for the user.
class IngestError : public KindError {
 public:
  using KindError::KindError;
  std::string Msg() const { return what(); }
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

// The loader over DuckDB's appender: BIGINT, DOUBLE, BOOLEAN and DATE cells
// are read as the file readers read them, anything else is kept as text; a
// blank cell or one of the column's null tokens is NULL.
std::unique_ptr<TypedLoader> NewAppenderLoader();

// The column list of a new dataset in its stored layout: one object per
// column with "name", "type", "original_name", then "pii" and "protected"
// when the column holds personal data, and "description" when not blank.
std::string ColumnsJson(const std::vector<ks::files::core::ColumnDef>& columns);

}  // namespace ks::plugins::files
