/*
 * Runs a query and turns its DuckDB result into plugin columns and rows. ReadOnly drives the work:
 * it opens the transaction, describes each column through TypeNameOf and KindOf, converts cells
 * with ValueOf and charges each one to a RowBudget. Success and failure both end in a ROLLBACK.
 */
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>

#include <memory>

#include "base/strings.h"
#include "files/duck/duck.h"
#include "resultarea/budget.h"
#include "resultarea/internal.h"

namespace ks::resultarea::internal {
namespace {

using nlohmann::json;

std::string TypeNameOf(duckdb_result* result, idx_t column) {
  files::duck::LogicalType type(duckdb_column_logical_type(result, column));
  if (std::optional<std::string> name = files::duck::ScalarTypeName(type.get())) return *name;
  switch (duckdb_get_type_id(type.get())) {
    case DUCKDB_TYPE_TIMESTAMP_TZ:
      return "TIMESTAMP WITH TIME ZONE";
    case DUCKDB_TYPE_LIST:
      return "LIST";
    case DUCKDB_TYPE_STRUCT:
      return "STRUCT";
    case DUCKDB_TYPE_MAP:
      return "MAP";
    default:
      return "VARCHAR";
  }
}

json TextValue(duckdb_result* result, idx_t column, idx_t row) {
  // DuckDB allocates this text for the caller, so it has to be released with duckdb_free, also
  // when building the string throws.
  std::unique_ptr<char, decltype(&duckdb_free)> text(duckdb_value_varchar(result, column, row),
                                                     &duckdb_free);
  // A null pointer from DuckDB becomes JSON null instead of reaching the string constructor.
  return text ? json(std::string(text.get())) : json();
}

// A value ready for JSON: whole numbers as integers, fractions as numbers, everything else
// (dates, times, big integers, lists) as DuckDB's text form.
json ValueOf(duckdb_result* result, idx_t column, idx_t row) {
  // Checked first because the typed getters below return a plain value such as 0 or false for
  // NULL, which could not be told from real data.
  if (duckdb_value_is_null(result, column, row)) return json();
  switch (duckdb_column_type(result, column)) {
    case DUCKDB_TYPE_BOOLEAN:
      return duckdb_value_boolean(result, column, row);
    case DUCKDB_TYPE_TINYINT:
    case DUCKDB_TYPE_SMALLINT:
    case DUCKDB_TYPE_INTEGER:
    case DUCKDB_TYPE_BIGINT:
    case DUCKDB_TYPE_UTINYINT:
    case DUCKDB_TYPE_USMALLINT:
    case DUCKDB_TYPE_UINTEGER:
      return duckdb_value_int64(result, column, row);
    case DUCKDB_TYPE_UBIGINT:
      return duckdb_value_uint64(result, column, row);
    case DUCKDB_TYPE_HUGEINT:
    case DUCKDB_TYPE_UHUGEINT: {
      // Sums of whole numbers come out this wide; most fit 64 bits.
      json text = TextValue(result, column, row);
      int64_t whole = 0;
      // SimpleAtoi fails on overflow, so 9223372036854775807 becomes an integer while
      // 9223372036854775808 stays text with all its digits.
      if (text.is_string() && absl::SimpleAtoi(text.get<std::string>(), &whole)) return whole;
      return text;
    }
    case DUCKDB_TYPE_FLOAT:
    case DUCKDB_TYPE_DOUBLE:
    case DUCKDB_TYPE_DECIMAL:
      return duckdb_value_double(result, column, row);
    default:
      return TextValue(result, column, row);
  }
}

}  // namespace

std::string KindOf(std::string_view type_name) {
  const std::string upper = absl::AsciiStrToUpper(ToAbsl(type_name));
  // Matching by prefix lets TIMESTAMP WITH TIME ZONE count as a date too.
  if (upper.starts_with("DATE") || upper.starts_with("TIMESTAMP"))
    return std::string(plugin::kColumnDate);
  if (upper == "BOOLEAN") return std::string(plugin::kColumnBool);
  if (absl::StrContains(upper, "INT") || upper == "DOUBLE" || upper == "FLOAT" ||
      upper.starts_with("DECIMAL")) {
    return std::string(plugin::kColumnNumber);
  }
  return std::string(plugin::kColumnText);
}

plugin::Result ReadOnly(duckdb_connection conn, const std::string& sql, int64_t row_cap) {
  files::duck::Exec(conn, "BEGIN TRANSACTION READ ONLY");
  plugin::Result out;
  try {
    // Declared inside the try, so the result is destroyed before either ROLLBACK runs.
    files::duck::Result result;
    files::duck::Query(conn, sql, result);
    duckdb_result* res = result.get();
    const idx_t columns = duckdb_column_count(res);
    for (idx_t column = 0; column < columns; ++column) {
      std::string type = TypeNameOf(res, column);
      out.columns.push_back({duckdb_column_name(res, column), type, KindOf(type)});
    }
    const idx_t rows = duckdb_row_count(res);
    // The byte cap is checked value by value, before the reply grows past it.
    RowBudget budget;
    for (idx_t row = 0; row < rows; ++row) {
      // The check runs only when a further row exists: with a cap of 100, a result of exactly 100
      // rows is not marked truncated, one of 101 rows is. Zero or a negative cap reads everything.
      if (row_cap > 0 && static_cast<int64_t>(row) >= row_cap) {
        out.truncated = true;
        break;
      }
      plugin::Row values;
      values.reserve(columns);
      for (idx_t column = 0; column < columns; ++column) {
        values.push_back(ValueOf(res, column, row));
        budget.Count(values.back());
      }
      out.rows.push_back(std::move(values));
    }
  } catch (...) {  // ends the read transaction, then the failure travels on
    // A failing ROLLBACK is swallowed here so that the rethrow below still carries the first
    // error.
    try {
      files::duck::Exec(conn, "ROLLBACK");
    } catch (const std::exception&) {
      // The caller drops the connection with the query's error.
    }
    throw;
  }
  // Outside the try, so a failure of this ROLLBACK reaches the caller without a second attempt.
  files::duck::Exec(conn, "ROLLBACK");
  return out;
}

}  // namespace ks::resultarea::internal
