/*
 * Builds a Catalog from information_schema queries that share one list of schema names, bound as
 * arguments to the same run of placeholders. Tables and views go into the index first, because
 * column and key rows are attached by looking their table up there, and rows with no match are
 * dropped. Distinct-value estimates are gathered before the columns that carry them. The ORDER BY
 * clauses matter: columns and key parts are appended in the order the rows arrive.
 */
#include "live/connectors/mysql_catalog.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/time/clock.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <tuple>

#include "base/errors.h"
#include "base/strings.h"
#include "live/connectors/base.h"

namespace ks::live::connectors {
namespace {

// Schema, table and the column name in lower case.
using ColumnKey = std::tuple<std::string, std::string, std::string>;
using Estimates = absl::flat_hash_map<ColumnKey, int64_t>;

// Column names are case-insensitive in MySQL, so `Id` in one view and `id` in another must meet in
// one key; schema and table names can be case-sensitive and keep their case.
ColumnKey KeyOf(std::string schema, std::string table, std::string_view column) {
  return {std::move(schema), std::move(table), absl::AsciiStrToLower(ToAbsl(column))};
}

// "?, ?, ?" for three names.
std::string Placeholders(size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ", ?";
  return out;
}

std::vector<std::string> SchemasToRead(DriverConnection& conn, const Context& ctx,
                                       const std::vector<std::string>& configured) {
  if (!configured.empty()) return configured;
  const std::vector<std::string> current = CollectStrings(conn, ctx, "SELECT DATABASE()");
  // DATABASE() is NULL when the connection has selected no database, so an empty first value
  // counts as none, just as no row does.
  if (current.empty() || current[0].empty()) {
    throw FailedPrecondition(
        "no database to introspect: set the connection's database or its "
        "schemas");
  }
  return current;
}

// CARDINALITY counts distinct prefixes of an index up to that column, so only the first column's
// figure speaks for the column alone; for an index on (a, b), the row for b counts pairs. MAX
// picks one figure when several indexes start with the same column.
Estimates DistinctEstimates(DriverConnection& conn, const Context& ctx, const std::string& in,
                            const std::vector<std::string>& args) {
  Estimates estimates;
  for (const auto& row : AllRows(conn, ctx,
                                 "SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, MAX(CARDINALITY) "
                                 "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA IN (" +
                                     in +
                                     ") AND SEQ_IN_INDEX = 1 AND CARDINALITY IS NOT NULL "
                                     "GROUP BY TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME",
                                 args)) {
    if (std::holds_alternative<std::monostate>(row[2])) continue;  // an expression
    estimates[KeyOf(Text(row[0]), Text(row[1]), Text(row[2]))] = Int(row[3]);
  }
  // Servers without column histograms (MariaDB among them) fail here: index estimates only.
  try {
    std::unique_ptr<DriverRows> rows =
        conn.Query(ctx,
                   "SELECT SCHEMA_NAME, TABLE_NAME, COLUMN_NAME, CAST(HISTOGRAM AS CHAR) FROM "
                   "information_schema.COLUMN_STATISTICS WHERE SCHEMA_NAME IN (" +
                       in + ")",
                   args);
    const auto& columns = rows->Columns();
    while (rows->Next()) {
      std::vector<Value> row;
      for (size_t i = 0; i < columns.size() && i < 4; ++i) {
        row.push_back(Normalise(rows->Get(i), columns[i].db_type));
      }
      if (row.size() < 4) break;
      const int64_t distinct = HistogramDistinct(Text(row[3]));
      // Index figures were stored first and try_emplace does not overwrite, so a histogram only
      // fills in columns without one. A result of -1 is left out, which the caller reads as
      // unknown.
      if (distinct >= 0)
        estimates.try_emplace(KeyOf(Text(row[0]), Text(row[1]), Text(row[2])), distinct);
    }
  } catch (const FailedPrecondition&) {
    // The server refused the statement: it keeps no column histograms.
  }
  return estimates;
}

}  // namespace

// A singleton histogram has one bucket per value, so the bucket count is the answer. An
// equi-height bucket covers a range and holds its distinct count as the fourth element: [1, 5,
// 0.5, 3] and [6, 9, 1.0, 4] give 3 + 4 = 7.
int64_t HistogramDistinct(std::string_view histogram) {
  // With exceptions turned off, malformed text yields a discarded value, which fails the object
  // test and returns -1.
  const nlohmann::json doc = nlohmann::json::parse(histogram, nullptr, false);
  if (!doc.is_object()) return -1;
  const auto buckets_found = doc.find("buckets");
  if (buckets_found == doc.end() || !buckets_found->is_array()) return -1;
  const auto found = doc.find("histogram-type");
  if (found == doc.end() || !found->is_string()) return -1;
  const std::string& type = found->get_ref<const std::string&>();
  const nlohmann::json& buckets = *buckets_found;
  if (type == "singleton") return static_cast<int64_t>(buckets.size());
  if (type != "equi-height") return -1;
  int64_t sum = 0;
  for (const nlohmann::json& bucket : buckets) {
    if (!bucket.is_array() || bucket.size() < 4) continue;
    const nlohmann::json& distinct = bucket[3];
    double value = 0;
    if (distinct.is_number()) {
      value = distinct.get<double>();
    } else if (distinct.is_string()) {
      if (!absl::SimpleAtod(distinct.get<std::string>(), &value)) value = 0;
    }
    // SimpleAtod accepts "inf" and "nan", and casting a double outside the int64_t range is
    // undefined, so both are ruled out before the cast. Fractions are cut off: 2.9 adds 2.
    if (std::isfinite(value) && std::abs(value) < 1e15) sum += static_cast<int64_t>(value);
  }
  return sum;
}

Catalog ReadMySqlCatalog(DriverConnection& conn, const Context& ctx,
                         const std::vector<std::string>& configured) {
  const std::vector<std::string> schemas = SchemasToRead(conn, ctx, configured);
  // Two schemas give "?, ?". The list has at least one name, since SchemasToRead throws otherwise,
  // and "IN ()" would be a syntax error. Each query using this text must be passed `schemas` so
  // that placeholders and arguments match in number.
  const std::string in = Placeholders(schemas.size());
  Catalog catalog;
  // Stamped before the first query, so the catalogue is never taken to be fresher than its data.
  catalog.fetched_at = absl::Now();
  TableIndex index(catalog);

  for (const auto& row :
       AllRows(conn, ctx,
               "SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE, COALESCE(TABLE_COMMENT, ''), "
               "COALESCE(TABLE_ROWS, -1) FROM information_schema.TABLES WHERE TABLE_SCHEMA IN (" +
                   in +
                   ") AND TABLE_TYPE IN ('BASE TABLE', 'VIEW', 'SYSTEM VIEW', 'SYSTEM "
                   "VERSIONED') ORDER BY TABLE_SCHEMA, TABLE_NAME",
               schemas)) {
    const std::string type = Text(row[2]);
    Table table;
    table.schema = Text(row[0]);
    table.name = Text(row[1]);
    table.kind = (type == "VIEW" || type == "SYSTEM VIEW") ? "view" : "table";
    table.comment = Text(row[3]);
    // The server reports the word VIEW as the comment of a view; it is no description, so it is
    // dropped.
    if (table.kind == "view" && table.comment == "VIEW") table.comment.clear();
    table.row_estimate = table.kind == "view" ? -1 : Int(row[4]);
    index.Add(std::move(table));
  }

  const Estimates estimates = DistinctEstimates(conn, ctx, in, schemas);
  for (const auto& row :
       AllRows(conn, ctx,
               "SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE = 'YES', "
               "COALESCE(COLUMN_COMMENT, '') FROM information_schema.COLUMNS WHERE TABLE_SCHEMA "
               "IN (" +
                   in + ") ORDER BY TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION",
               schemas)) {
    Table* table = index.Get(Text(row[0]), Text(row[1]));
    if (table == nullptr) continue;
    const auto estimate = estimates.find(KeyOf(table->schema, table->name, Text(row[2])));
    table->columns.push_back(
        {.name = Text(row[2]),
         .data_type = Text(row[3]),
         .nullable = Int(row[4]) != 0 || Bool(row[4]),
         .comment = Text(row[5]),
         .distinct_estimate = estimate == estimates.end() ? -1 : estimate->second});
  }

  for (const auto& row :
       AllRows(conn, ctx,
               "SELECT TABLE_SCHEMA, TABLE_NAME, CONSTRAINT_NAME, CASE WHEN CONSTRAINT_NAME = "
               "'PRIMARY' THEN 'PRIMARY KEY' ELSE 'FOREIGN KEY' END, COLUMN_NAME, "
               "COALESCE(REFERENCED_TABLE_SCHEMA, ''), COALESCE(REFERENCED_TABLE_NAME, ''), "
               "COALESCE(REFERENCED_COLUMN_NAME, '') FROM information_schema.KEY_COLUMN_USAGE "
               "WHERE TABLE_SCHEMA IN (" +
                   in +
                   ") AND (CONSTRAINT_NAME = 'PRIMARY' OR REFERENCED_TABLE_NAME IS NOT NULL) "
                   "ORDER BY TABLE_SCHEMA, TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION",
               schemas)) {
    Table* table = index.Get(Text(row[0]), Text(row[1]));
    if (table == nullptr) continue;
    if (Text(row[3]) == "PRIMARY KEY") {
      table->primary_key.push_back(Text(row[4]));
      continue;
    }
    const std::string name = Text(row[2]);
    // Rows of one constraint arrive together, so a change of name starts a new key. A key (a, b)
    // referencing (x, y) comes as two rows and becomes one entry with columns {a, b} and
    // ref_columns {x, y}, paired by position. Without the sort by constraint name and ordinal,
    // keys could be split or their columns misordered.
    if (table->foreign_keys.empty() || table->foreign_keys.back().name != name) {
      table->foreign_keys.push_back(
          {.name = name, .ref_schema = Text(row[5]), .ref_table = Text(row[6])});
    }
    table->foreign_keys.back().columns.push_back(Text(row[4]));
    table->foreign_keys.back().ref_columns.push_back(Text(row[7]));
  }

  // Names carry no schema here, so DISTINCT folds a routine found in two schemas, or a procedure
  // and function sharing a name, into one entry.
  catalog.routines = CollectStrings(
      conn, ctx,
      "SELECT DISTINCT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA IN (" +
          in + ") ORDER BY 1",
      schemas);
  return catalog;
}

}  // namespace ks::live::connectors
