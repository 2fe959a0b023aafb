/*
 * Reads what a SQL Server database offers by running a fixed sequence of statements over one
 * connection. ReadMssqlCatalog settles the schema names, turns them into one parameter list shared
 * by all the later statements, and loads tables and views into a TableIndex. The column, key and
 * estimate passes look tables up in that index and skip rows whose table is not there, so the
 * tables statement decides what the catalogue holds and has to run first. Several passes append
 * rows as they come and so depend on the ORDER BY of their statement. Estimates come last, and
 * their failure is swallowed.
 */
#include "live/connectors/mssql_catalog.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>
#include <absl/time/clock.h>

#include <exception>

#include "base/errors.h"
#include "base/strings.h"
#include "live/connectors/base.h"

namespace ks::live::connectors {
namespace {

// Bounds the estimates statement alone; the other statements run under the caller's context as it
// is.
constexpr absl::Duration kEstimateLimit = absl::Seconds(10);

// Each statement names the schemas through the placeholder text "{in}".
constexpr std::string_view kTables =
    "SELECT s.name, o.name, o.type, "
    "ISNULL(CAST(ep.value AS nvarchar(4000)), ''), "
    "ISNULL((SELECT SUM(p.rows) FROM sys.partitions p WHERE p.object_id = o.object_id AND "
    "p.index_id IN (0, 1)), -1) "
    "FROM sys.objects o JOIN sys.schemas s ON s.schema_id = o.schema_id "
    "LEFT JOIN sys.extended_properties ep ON ep.class = 1 AND ep.major_id = o.object_id AND "
    "ep.minor_id = 0 AND ep.name = 'MS_Description' "
    "WHERE o.type IN ('U', 'V') AND o.is_ms_shipped = 0 AND s.name IN ({in}) AND "
    "HAS_PERMS_BY_NAME(QUOTENAME(s.name) + '.' + QUOTENAME(o.name), 'OBJECT', 'SELECT') = 1 "
    "ORDER BY 1, 2";
// An alias type is resolved to its system type, so a column of a user type over nvarchar reads as
// nvarchar; assembly types keep their own name. No SELECT permission is tested here, so rows can
// come back for tables that kTables left out, and the reader skips them. Ordering by column_id
// gives the columns their order in the table. max_length is in bytes.
constexpr std::string_view kColumns =
    "SELECT s.name, o.name, c.name, "
    "CASE WHEN t.is_user_defined = 1 AND t.is_assembly_type = 0 THEN TYPE_NAME(c.system_type_id) "
    "ELSE t.name END, c.max_length, c.precision, c.scale, c.is_nullable, "
    "ISNULL(CAST(ep.value AS nvarchar(4000)), '') "
    "FROM sys.columns c JOIN sys.objects o ON o.object_id = c.object_id "
    "JOIN sys.schemas s ON s.schema_id = o.schema_id "
    "JOIN sys.types t ON t.user_type_id = c.user_type_id "
    "LEFT JOIN sys.extended_properties ep ON ep.class = 1 AND ep.major_id = c.object_id AND "
    "ep.minor_id = c.column_id AND ep.name = 'MS_Description' "
    "WHERE o.type IN ('U', 'V') AND o.is_ms_shipped = 0 AND s.name IN ({in}) "
    "ORDER BY s.name, o.name, c.column_id";
// Sorted by key_ordinal, the position within the key, which may differ from the column order of
// the table. The reader appends names as they arrive, so another order would misstate a composite
// key.
constexpr std::string_view kPrimaryKeys =
    "SELECT s.name, o.name, c.name FROM sys.key_constraints kc "
    "JOIN sys.objects o ON o.object_id = kc.parent_object_id "
    "JOIN sys.schemas s ON s.schema_id = o.schema_id "
    "JOIN sys.index_columns ic ON ic.object_id = kc.parent_object_id AND ic.index_id = "
    "kc.unique_index_id AND ic.is_included_column = 0 "
    "JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id "
    "WHERE kc.type = 'PK' AND s.name IN ({in}) ORDER BY s.name, o.name, ic.key_ordinal";
// One row for each column pair of a key. Sorting by key name keeps the rows of one key together,
// which ForeignKeys needs for its grouping, and constraint_column_id keeps the pairs in the order
// of the key.
constexpr std::string_view kForeignKeys =
    "SELECT s.name, o.name, fk.name, c.name, rs.name, ro.name, rc.name "
    "FROM sys.foreign_keys fk "
    "JOIN sys.foreign_key_columns fkc ON fkc.constraint_object_id = fk.object_id "
    "JOIN sys.objects o ON o.object_id = fk.parent_object_id "
    "JOIN sys.schemas s ON s.schema_id = o.schema_id "
    "JOIN sys.columns c ON c.object_id = fkc.parent_object_id AND c.column_id = "
    "fkc.parent_column_id "
    "JOIN sys.objects ro ON ro.object_id = fk.referenced_object_id "
    "JOIN sys.schemas rs ON rs.schema_id = ro.schema_id "
    "JOIN sys.columns rc ON rc.object_id = fkc.referenced_object_id AND rc.column_id = "
    "fkc.referenced_column_id "
    "WHERE s.name IN ({in}) ORDER BY s.name, o.name, fk.name, fkc.constraint_column_id";
// Names come back without their schema, so DISTINCT folds a routine name found in two of the
// schemas into one.
constexpr std::string_view kRoutines =
    "SELECT DISTINCT o.name FROM sys.objects o JOIN sys.schemas s ON s.schema_id = o.schema_id "
    "WHERE o.type IN ('FN', 'IF', 'TF', 'P', 'FS', 'FT', 'PC') AND o.is_ms_shipped = 0 AND "
    "s.name IN ({in}) ORDER BY 1";
// Each histogram step counts the distinct values below its upper bound, and COUNT(*) adds one for
// each bound: steps with 4, 0 and 5 give 9 + 3 = 12. A histogram describes the leading column of
// its statistic, hence stats_column_id = 1. Where several statistics lead with the same column the
// largest figure wins. An empty histogram sums to NULL and is filtered out.
constexpr std::string_view kEstimates =
    "SELECT h.schema_name, h.table_name, h.column_name, MAX(h.distinct_values) FROM ("
    "SELECT s.name AS schema_name, o.name AS table_name, c.name AS column_name, "
    "(SELECT CAST(SUM(hh.distinct_range_rows) + COUNT(*) AS bigint) "
    "FROM sys.dm_db_stats_histogram(st.object_id, st.stats_id) hh) AS distinct_values "
    "FROM sys.stats st JOIN sys.objects o ON o.object_id = st.object_id "
    "JOIN sys.schemas s ON s.schema_id = o.schema_id "
    "JOIN sys.stats_columns sc ON sc.object_id = st.object_id AND sc.stats_id = st.stats_id AND "
    "sc.stats_column_id = 1 "
    "JOIN sys.columns c ON c.object_id = sc.object_id AND c.column_id = sc.column_id "
    "WHERE o.type = 'U' AND o.is_ms_shipped = 0 AND s.name IN ({in})) h "
    "WHERE h.distinct_values IS NOT NULL GROUP BY h.schema_name, h.table_name, h.column_name";

// The two fields must come from the same InParams call, since the nth placeholder is bound to the
// nth argument.
struct Statements {
  std::string placeholders;
  std::vector<std::string> args;

  // Puts the placeholder list where `sql` says "{in}" and sends the schema names as arguments, so
  // a name with a quote in it cannot alter the statement.
  std::vector<std::vector<Value>> Rows(DriverConnection& conn, const Context& ctx,
                                       std::string_view sql) const {
    return AllRows(conn, ctx, absl::StrReplaceAll(ToAbsl(sql), {{"{in}", placeholders}}), args);
  }
};

// Configured names are taken as they are, without asking whether they exist. Otherwise the server
// names the default schema, and the caller has to deal with an empty answer.
std::vector<std::string> Schemas(DriverConnection& conn, const Context& ctx,
                                 const std::vector<std::string>& configured) {
  if (!configured.empty()) return configured;
  return CollectStrings(conn, ctx, "SELECT SCHEMA_NAME()");
}

// Folds the rows of kForeignKeys into one entry per key, with columns and ref_columns growing in
// step so that equal positions belong together.
void ForeignKeys(DriverConnection& conn, const Context& ctx, const Statements& in,
                 TableIndex& index) {
  for (const std::vector<Value>& row : in.Rows(conn, ctx, kForeignKeys)) {
    Table* table = row.size() < 7 ? nullptr : index.Get(Text(row[0]), Text(row[1]));
    if (table == nullptr) continue;
    const std::string name = Text(row[2]);
    // Comparing with the last key is enough because the rows arrive sorted by table and key name.
    // Two rows of a key "fk_a" followed by one of "fk_b" give two entries, the first with two
    // column pairs.
    if (table->foreign_keys.empty() || table->foreign_keys.back().name != name) {
      table->foreign_keys.push_back(
          {.name = name, .ref_schema = Text(row[4]), .ref_table = Text(row[5])});
    }
    table->foreign_keys.back().columns.push_back(Text(row[3]));
    table->foreign_keys.back().ref_columns.push_back(Text(row[6]));
  }
}

// Estimates from the statistics the server keeps; a server or login without them leaves -1.
void DistinctEstimates(DriverConnection& conn, const Context& ctx, const Statements& in,
                       TableIndex& index) {
  const Context limited = ctx.WithTimeout(kEstimateLimit);
  try {
    for (const std::vector<Value>& row : in.Rows(conn, limited, kEstimates)) {
      Table* table = row.size() < 4 ? nullptr : index.Get(Text(row[0]), Text(row[1]));
      if (table == nullptr) continue;
      for (Column& column : table->columns) {
        // A column that no row names keeps the estimate it had. The columns must be loaded before
        // this runs, or there is nothing to match.
        if (column.name == Text(row[2])) column.distinct_estimate = Int(row[3]);
      }
    }
  } catch (const std::exception&) {  // estimates only help: the catalogue stands
    // Estimates are a help, not a need: what was set stays and the catalogue is complete.
  }
}

}  // namespace

// Type names are compared in lower case but written as received. Types outside the lists below
// come back as the bare name.
std::string MssqlType(std::string_view name, int64_t max_length, int64_t precision, int64_t scale) {
  const std::string lower = absl::AsciiStrToLower(ToAbsl(name));
  const auto is = [&](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
      if (lower == n) return true;
    }
    return false;
  };
  if (is({"char", "varchar", "binary", "varbinary", "nchar", "nvarchar"})) {
    // The server reports -1 for the max types. This test has to precede the halving below, where
    // -1 / 2 would become 0 and give "nvarchar(0)".
    if (max_length == -1) return ks::StrCat(name, "(max)");
    // The n types take two bytes for each unit of declared length, so 100 bytes give nvarchar(50),
    // while varchar of 100 bytes stays varchar(100).
    const int64_t length = is({"nchar", "nvarchar"}) ? max_length / 2 : max_length;
    return absl::StrFormat("%s(%d)", name, length);
  }
  if (is({"decimal", "numeric"})) return absl::StrFormat("%s(%d,%d)", name, precision, scale);
  // For these types the scale is the number of fractional second digits.
  if (is({"time", "datetime2", "datetimeoffset"})) return absl::StrFormat("%s(%d)", name, scale);
  return std::string(name);
}

// Numbering starts at 1, so {"dbo", "sales"} gives "@p1, @p2". No names give an empty text, which
// would make "IN ()", a syntax error in T-SQL; callers check for that first.
std::pair<std::string, std::vector<std::string>> InParams(const std::vector<std::string>& names) {
  std::vector<std::string> placeholders;
  for (size_t i = 0; i < names.size(); ++i) placeholders.push_back(absl::StrFormat("@p%d", i + 1));
  return {absl::StrJoin(placeholders, ", "), names};
}

// Runs at most seven statements: the default schema when none is configured, then tables, columns,
// primary keys, foreign keys, routines and estimates.
Catalog ReadMssqlCatalog(DriverConnection& conn, const Context& ctx,
                         const std::vector<std::string>& schemas) {
  const std::vector<std::string> names = Schemas(conn, ctx, schemas);
  if (names.empty()) throw FailedPrecondition("the login has no default schema to read");
  auto [placeholders, args] = InParams(names);
  const Statements in{std::move(placeholders), std::move(args)};
  Catalog catalog{.fetched_at = absl::Now()};
  // The index works on the catalogue returned at the end, so the tables it hands out are edited in
  // place.
  TableIndex index(catalog);
  for (const std::vector<Value>& row : in.Rows(conn, ctx, kTables)) {
    if (row.size() < 5) continue;
    // sys.objects.type is char(2), so a view arrives as "V" and a blank; without trimming it would
    // be taken for a table.
    const bool view = absl::StripAsciiWhitespace(Text(row[2])) == "V";
    index.Add({.schema = Text(row[0]),
               .name = Text(row[1]),
               .kind = view ? "view" : "table",
               .comment = Text(row[3]),
               .row_estimate = Int(row[4])});
  }
  for (const std::vector<Value>& row : in.Rows(conn, ctx, kColumns)) {
    Table* table = row.size() < 9 ? nullptr : index.Get(Text(row[0]), Text(row[1]));
    if (table == nullptr) continue;
    // The nullable flag is read both as a number and as a boolean, so either form of a bit value
    // counts.
    table->columns.push_back(
        {.name = Text(row[2]),
         .data_type = MssqlType(Text(row[3]), Int(row[4]), Int(row[5]), Int(row[6])),
         .nullable = Int(row[7]) != 0 || Bool(row[7]),
         .comment = Text(row[8])});
  }
  for (const std::vector<Value>& row : in.Rows(conn, ctx, kPrimaryKeys)) {
    Table* table = row.size() < 3 ? nullptr : index.Get(Text(row[0]), Text(row[1]));
    if (table != nullptr) table->primary_key.push_back(Text(row[2]));
  }
  ForeignKeys(conn, ctx, in, index);
  for (const std::vector<Value>& row : in.Rows(conn, ctx, kRoutines)) {
    if (!row.empty()) catalog.routines.push_back(Text(row[0]));
  }
  // Runs last because it fills in columns that are already loaded, and whatever goes wrong in it
  // leaves the rest untouched.
  DistinctEstimates(conn, ctx, in, index);
  return catalog;
}

}  // namespace ks::live::connectors
