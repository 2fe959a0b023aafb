// File: resultarea/internal.h
//
// Pieces of the result area shared by its own files only: a kept result's rows file, writing
// a result into a table of a scratch database, reading a query's rows back read-only, and the
// process-wide gate of further queries.
#pragma once

#include <absl/time/time.h>
#include <duckdb.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "files/duck/duck.h"
#include "plugin/records.h"

namespace ks::resultarea::internal {

// The DuckDB column types a kept result's columns get.
enum class ColumnType { kBigint, kDouble, kBoolean, kTimestamp, kVarchar };

std::string_view TypeName(ColumnType type);

// One type per result column, from the values seen in it.
std::vector<ColumnType> ColumnTypes(const plugin::Result& result);

// Table column names: empty names become "column_<n>", and a name equal (ignoring case) to an
// earlier column's given name gets "_<n>" (positions counted from 1).
std::vector<std::string> UniqueNames(const std::vector<plugin::ResultColumn>& columns);

// A time read from a text in one of the forms results carry; nothing when none fits.
std::optional<absl::Time> ParseTime(std::string_view text);

// A name between double quotes, inner double quotes doubled.
std::string QuoteName(std::string_view name);

// Creates `table` on `conn` and appends every row. Throws the database's error; the caller
// drops the table again.
void WriteTable(duckdb_connection conn, const std::string& table, const plugin::Result& result);

// Writes `rows` as one JSON array to `path` (owner-only), returning the bytes written.
// Throws IoError when the file cannot be written.
int64_t WriteRows(const std::filesystem::path& path, const std::vector<plugin::Row>& rows);

// Writes `text` to `path` (owner-only) as WriteRows does, returning the bytes written.
int64_t WriteKeptFile(const std::filesystem::path& path, std::string_view text);

// The rows WriteRows wrote. Throws ks::NotFound when the file is gone.
std::vector<plugin::Row> ReadRows(const std::filesystem::path& path);

// The share of the machine's memory that as many scratch databases as the gate lets run may
// take together; each gets its part.
inline constexpr double kScratchMemoryShare = 0.125;

// An in-memory database holding one kept result as `table`, for as long as a read of it
// lasts: kept results wait on disk, so memory is taken only while one is read.
class ScratchTable {
 public:
  ScratchTable(const std::string& table, const plugin::Result& result);

  duckdb_connection conn() const { return conn_.get(); }

 private:
  files::duck::Database db_;
  files::duck::Connection conn_;
};

// The kind of a DuckDB type name: "date", "bool", "number" or "text".
std::string KindOf(std::string_view type_name);

// Runs `sql` inside a read-only transaction that is always rolled back. A positive `row_cap`
// stops reading after that many rows and marks the result truncated. A value or a result
// past the byte cap (budget.h) throws "KS3-2002" as it is read.
plugin::Result ReadOnly(duckdb_connection conn, const std::string& sql, int64_t row_cap);

// The gate of further queries: a slot or SourceBusyError after 5 seconds of waiting.
class GateSlot {
 public:
  explicit GateSlot(const Context& ctx);
  ~GateSlot();
  GateSlot(const GateSlot&) = delete;
  GateSlot& operator=(const GateSlot&) = delete;

 private:
  std::string caller_;
};

// The gate's capacity in this process.
int ProcessGateCapacity();
// The slots of the gate no query holds now.
int ProcessGateFree();

}  // namespace ks::resultarea::internal
