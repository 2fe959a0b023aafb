/*
 * Turns Oracle's dictionary rows into one Catalog. ReadOracleCatalog settles the schema names, has
 * OracleSchemaCte build the prefix and bound values, and shares both through InSchemas with the
 * four dictionary statements. Tables has to run first, because it fills the TableIndex in which
 * Columns and Keys look up each row's table, skipping rows whose table is not there. The
 * statements replace NULL with a single blank or -1, and Trimmed turns the blank into empty text.
 * Routine names go straight into the catalog.
 */
#include "live/connectors/oracle_catalog.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/time/clock.h>

#include "base/errors.h"
#include "base/strings.h"
#include "live/connectors/base.h"

namespace ks::live::connectors {
namespace {

// Each statement follows the schema prefix and joins its owner to s.
constexpr std::string_view kTables =
    "SELECT t.owner, t.table_name, CASE WHEN m.mview_name IS NULL THEN 'table' ELSE 'view' END, "
    "NVL(tc.comments, ' '), NVL(t.num_rows, -1) "
    "FROM all_tables t JOIN s ON s.owner = t.owner "
    "LEFT JOIN all_tab_comments tc ON tc.owner = t.owner AND tc.table_name = t.table_name "
    "LEFT JOIN all_mviews m ON m.owner = t.owner AND m.mview_name = t.table_name "
    "WHERE t.nested = 'NO' AND t.secondary = 'N' AND t.dropped = 'NO' "
    "AND (t.iot_type IS NULL OR t.iot_type = 'IOT') "
    "UNION ALL "
    "SELECT v.owner, v.view_name, 'view', NVL(tc.comments, ' '), -1 "
    "FROM all_views v JOIN s ON s.owner = v.owner "
    "LEFT JOIN all_tab_comments tc ON tc.owner = v.owner AND tc.table_name = v.view_name "
    "ORDER BY 1, 2";
// Sorted by column_id because Columns appends in row order, which keeps a table's columns as
// declared. The placeholder is ' ' and not '' since Oracle treats an empty string as NULL, so
// NVL(x, '') would still give NULL.
constexpr std::string_view kColumns =
    "SELECT c.owner, c.table_name, c.column_name, c.data_type, NVL(c.char_length, 0), "
    "NVL(c.char_used, ' '), NVL(c.data_length, 0), NVL(c.data_precision, -1), "
    "NVL(c.data_scale, -1), c.nullable, NVL(cc.comments, ' '), NVL(c.num_distinct, -1) "
    "FROM all_tab_columns c JOIN s ON s.owner = c.owner "
    "LEFT JOIN all_col_comments cc ON cc.owner = c.owner AND cc.table_name = c.table_name "
    "AND cc.column_name = c.column_name "
    "ORDER BY c.owner, c.table_name, c.column_id";
// One row per key column. Matching rcc.position to cc.position pairs each foreign column with its
// counterpart; without it a two-column key would give four rows. The LEFT JOINs keep a foreign key
// whose target is not visible, with ' ' as its table, and Keys drops it.
constexpr std::string_view kKeys =
    "SELECT c.owner, c.table_name, c.constraint_name, c.constraint_type, cc.column_name, "
    "NVL(r.owner, ' '), NVL(r.table_name, ' '), NVL(rcc.column_name, ' ') "
    "FROM all_constraints c JOIN s ON s.owner = c.owner "
    "JOIN all_cons_columns cc ON cc.owner = c.owner AND cc.constraint_name = c.constraint_name "
    "AND cc.table_name = c.table_name "
    "LEFT JOIN all_constraints r ON r.owner = c.r_owner AND r.constraint_name = "
    "c.r_constraint_name "
    "LEFT JOIN all_cons_columns rcc ON rcc.owner = r.owner AND rcc.constraint_name = "
    "r.constraint_name AND rcc.position = cc.position "
    "WHERE c.constraint_type IN ('P', 'R') "
    "ORDER BY c.owner, c.table_name, c.constraint_name, cc.position";
// DISTINCT because only the bare name is kept: the same routine name in two schemas gives one row.
constexpr std::string_view kRoutines =
    "SELECT DISTINCT o.object_name FROM all_objects o JOIN s ON s.owner = o.owner "
    "WHERE o.object_type IN ('FUNCTION', 'PROCEDURE', 'PACKAGE', 'TYPE') AND o.generated = 'N' "
    "ORDER BY 1";

// Used for values that may be the ' ' placeholder, which becomes "". Owner, table and column names
// are read with Text instead, so they stay exactly as the dictionary has them.
std::string Trimmed(const Value& v) {
  return std::string(absl::StripAsciiWhitespace(ToAbsl(Text(v))));
}

// The statements of one reading: each is the schema prefix, then the statement's own text.
struct InSchemas {
  std::string prefix;
  std::vector<std::string> args;

  // `sql` must not open with its own WITH: it follows the prefix directly and refers to s. The
  // same `args` fit each statement because the numbered binds occur only in the prefix.
  std::vector<std::vector<Value>> Rows(DriverConnection& conn, const Context& ctx,
                                       std::string_view sql) const {
    return AllRows(conn, ctx, ks::StrCat(prefix, sql), args);
  }
};

// Configured names are returned as given, without a round trip; the session is asked only when
// there are none.
std::vector<std::string> Schemas(DriverConnection& conn, const Context& ctx,
                                 const std::vector<std::string>& configured) {
  if (!configured.empty()) return configured;
  return CollectStrings(conn, ctx, "SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') FROM dual");
}

void Tables(DriverConnection& conn, const Context& ctx, const InSchemas& in, TableIndex& index) {
  for (const std::vector<Value>& row : in.Rows(conn, ctx, kTables)) {
    // Guards the fixed positions read below, so a short row raises an error and is not read past
    // its end.
    if (row.size() < 5) throw Internal("the dictionary gave a table row of too few columns");
    index.Add({.schema = Text(row[0]),
               .name = Text(row[1]),
               .kind = Trimmed(row[2]),
               .comment = Trimmed(row[3]),
               .row_estimate = Int(row[4])});
  }
}

void Columns(DriverConnection& conn, const Context& ctx, const InSchemas& in, TableIndex& index) {
  for (const std::vector<Value>& row : in.Rows(conn, ctx, kColumns)) {
    if (row.size() < 12) throw Internal("the dictionary gave a column row of too few columns");
    Table* table = index.Get(Text(row[0]), Text(row[1]));
    if (table == nullptr) continue;  // an object left out of the list, such as an overflow table
    // A missing precision, scale or distinct count arrives as -1, which OracleType takes as "not
    // declared" for the first two.
    table->columns.push_back({.name = Text(row[2]),
                              .data_type = OracleType(Text(row[3]), Int(row[4]), Trimmed(row[5]),
                                                      Int(row[6]), Int(row[7]), Int(row[8])),
                              .nullable = Trimmed(row[9]) == "Y",
                              .comment = Trimmed(row[10]),
                              .distinct_estimate = Int(row[11])});
  }
}

// Primary keys in key order; foreign keys in first-seen order, each with its referenced columns
// paired by position. A foreign key whose referenced constraint the login cannot see is left out.
void Keys(DriverConnection& conn, const Context& ctx, const InSchemas& in, TableIndex& index) {
  // A foreign key under construction, with the table it will be attached to once its rows have
  // been read.
  struct Pending {
    std::string schema;
    std::string table;
    ForeignKey key;
  };
  std::vector<Pending> foreign;
  // Maps owner and constraint name to a position in `foreign`. The vector keeps first-seen order,
  // which iterating over the hash map would not.
  absl::flat_hash_map<std::pair<std::string, std::string>, size_t> by_name;
  for (const std::vector<Value>& row : in.Rows(conn, ctx, kKeys)) {
    if (row.size() < 8) throw Internal("the dictionary gave a key row of too few columns");
    const std::string owner = Text(row[0]);
    const std::string table_name = Text(row[1]);
    Table* table = index.Get(owner, table_name);
    if (table == nullptr) continue;
    const std::string type = Trimmed(row[3]);
    if (type == "P") {
      // Rows arrive sorted by position within a constraint, so appending gives key order.
      table->primary_key.push_back(Text(row[4]));
      continue;
    }
    const std::string ref_table = Trimmed(row[6]);
    if (type != "R" || ref_table.empty()) continue;
    // foreign.size() is the position the push below will fill. For a two-column key seen first,
    // row one is added at 0 and pushed; row two finds 0 already there, skips the push and only
    // appends its columns.
    const auto [at, added] = by_name.try_emplace({owner, Text(row[2])}, foreign.size());
    if (added) {
      foreign.push_back(
          {owner,
           table_name,
           {.name = Text(row[2]), .ref_schema = Trimmed(row[5]), .ref_table = ref_table}});
    }
    // Looked up by position after the push, since growing the vector may move its elements and
    // leave an earlier reference dangling.
    ForeignKey& key = foreign[at->second].key;
    key.columns.push_back(Text(row[4]));
    key.ref_columns.push_back(Trimmed(row[7]));
  }
  for (Pending& pending : foreign) {
    // The table is found again here because a row is queued only after the same lookup succeeded,
    // and nothing is added to the index in between.
    index.Get(pending.schema, pending.table)->foreign_keys.push_back(std::move(pending.key));
  }
}

}  // namespace

std::pair<std::string, std::vector<std::string>> OracleSchemaCte(
    const std::vector<std::string>& schemas) {
  std::vector<std::string> pieces;
  for (size_t i = 0; i < schemas.size(); ++i) {
    // Bind numbers start at 1, so {"APP", "REF"} gives :1 and :2 joined by UNION ALL, with the
    // names returned in that same order.
    pieces.push_back(absl::StrFormat("SELECT :%d AS owner FROM dual", i + 1));
  }
  return {ks::StrCat("WITH s AS (", absl::StrJoin(pieces, " UNION ALL "), ")\n"), schemas};
}

// Types that need a length or precision are rebuilt from the numbers; the rest fall through to the
// last line with the dictionary's text unchanged.
std::string OracleType(std::string_view data_type, int64_t char_length, std::string_view char_used,
                       int64_t data_length, int64_t precision, int64_t scale) {
  if (data_type == "VARCHAR2" || data_type == "CHAR") {
    // Any `char_used` other than "C" is written as BYTE: VARCHAR2, 20 and "C" give "VARCHAR2(20
    // CHAR)".
    return absl::StrFormat("%s(%d%s)", data_type, char_length,
                           char_used == "C" ? " CHAR" : " BYTE");
  }
  if (data_type == "NVARCHAR2" || data_type == "NCHAR") {
    return absl::StrFormat("%s(%d)", data_type, char_length);
  }
  if (data_type == "RAW") return absl::StrFormat("RAW(%d)", data_length);
  if (data_type == "NUMBER") {
    // With no precision, scale -1 gives plain "NUMBER" and scale 0 gives "NUMBER(*,0)".
    if (precision < 0) return scale < 0 ? "NUMBER" : absl::StrFormat("NUMBER(*,%d)", scale);
    if (scale <= 0) return absl::StrFormat("NUMBER(%d)", precision);
    return absl::StrFormat("NUMBER(%d,%d)", precision, scale);
  }
  if (data_type == "FLOAT" && precision > 0) return absl::StrFormat("FLOAT(%d)", precision);
  return std::string(data_type);
}

Catalog ReadOracleCatalog(DriverConnection& conn, const Context& ctx,
                          const std::vector<std::string>& schemas) {
  // Stamped before the first statement, so the time is not later than the data it describes.
  Catalog catalog{.fetched_at = absl::Now()};
  const std::vector<std::string> names = Schemas(conn, ctx, schemas);
  // Checked before the prefix is built, because an empty list would make an empty WITH clause.
  if (names.empty()) throw FailedPrecondition("the session has no current schema to read");
  auto [prefix, args] = OracleSchemaCte(names);
  const InSchemas in{std::move(prefix), std::move(args)};
  TableIndex index(catalog);
  Tables(conn, ctx, in, index);
  Columns(conn, ctx, in, index);
  Keys(conn, ctx, in, index);
  for (const std::vector<Value>& row : in.Rows(conn, ctx, kRoutines)) {
    if (!row.empty() && !Text(row[0]).empty()) catalog.routines.push_back(Text(row[0]));
  }
  return catalog;
}

}  // namespace ks::live::connectors
