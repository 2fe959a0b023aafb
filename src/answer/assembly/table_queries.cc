/*
 * Measures a table by running one aggregate SELECT through the source and reading its single row
 * back by position. FileKeyColumns picks key names of the kind FileGrain takes, and FileGrain
 * compares each key's distinct count with the row count to say what a row stands for.
 * MeasureColumns does the same for every column of a VTable and returns one ColumnStats per
 * column. The order in which expressions join the SELECT list is the order in which cells are
 * read, so both sides must change together. A failed grain query yields an empty Grain, while a
 * failed statistics query throws.
 */
#include "answer/assembly/table_queries.h"

#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>

#include "answer/ascii.h"
#include "answer/assembly/source_road.h"
#include "answer/sql_dialect.h"
#include "answer/units.h"
#include "base/errors.h"

namespace ks::answer {
namespace {

// Each key adds a COUNT(DISTINCT) to the query, so this bounds its cost. Keys past the limit get
// no note at all.
constexpr size_t kGrainKeys = 4;

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
std::string QuoteName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The whole number in a statistics cell; a missing or unreadable cell counts as 0.
double CellNumber(const plugin::Row& row, size_t index) {
  if (index >= row.size()) return 0;
  const nlohmann::json& cell = row[index];
  if (cell.is_number()) return cell.get<double>();
  double value = 0;
  // Text such as "12.5" is parsed, while a null cell, which MIN and MAX give for a column without
  // values, falls through to 0.
  if (cell.is_string() && absl::SimpleAtod(cell.get<std::string>(), &value)) return value;
  return 0;
}

}  // namespace

std::vector<std::string> FileKeyColumns(const plugin::Table& table) {
  std::vector<std::string> keys;
  for (const plugin::Column& column : table.columns) {
    if (column.personal) continue;
    std::string lower = Lower(column.name);
    // Matching ignores case, but the name is returned as spelled, because it is later quoted into
    // SQL. Only the whole name "id" counts, so "paid" is no key.
    if (lower == "id" || lower.ends_with("_no") || lower.ends_with("_id") ||
        lower.ends_with("_code") || lower.ends_with("_number")) {
      keys.push_back(column.name);
    }
  }
  return keys;
}

Grain FileGrain(const Context& ctx, const plugin::Source& source,
                const std::vector<std::string>& keys, const plugin::Table& table) {
  if (keys.empty()) return {};
  size_t n = std::min(keys.size(), kGrainKeys);
  std::string sql = "SELECT COUNT(*)";
  for (size_t i = 0; i < n; ++i) sql += ", COUNT(DISTINCT " + QuoteName(keys[i]) + ")";
  sql += " FROM " + QuoteName(table.name);
  plugin::Result result;
  try {
    result = source.Query(ctx, sql, {.max_rows = 1});
  } catch (const std::exception&) {
    // The grain is a hint: a table whose count fails simply has none.
    return {};
  }
  if (result.rows.size() != 1) return {};
  const plugin::Row& row = result.rows[0];
  auto total = static_cast<int64_t>(CellNumber(row, 0));
  // With no rows, every distinct count would equal the total and each key would wrongly read as
  // "one row per".
  if (total == 0) return {};
  Grain grain;
  std::vector<std::string> notes;
  for (size_t i = 0; i < n; ++i) {
    auto distinct = static_cast<int64_t>(CellNumber(row, i + 1));
    // COUNT(DISTINCT) skips nulls, so equality means that the key is filled in every row and never
    // repeats. With 1200 rows and 300 different customer_id values, the key goes into repeats.
    if (distinct == total) {
      notes.push_back("one row per " + keys[i]);
    } else {
      notes.push_back(
          absl::StrFormat("%s repeats (%s different values in %s rows: several rows per %s)",
                          keys[i], GroupWestern(distinct), GroupWestern(total), keys[i]));
      grain.repeats.push_back(keys[i]);
    }
  }
  grain.text = absl::StrJoin(notes, "; ");
  return grain;
}

std::vector<ColumnStats> MeasureColumns(const Context& ctx, const plugin::Source& source,
                                        const VTable& table) {
  std::vector<std::string> items = {"COUNT(*)"};
  for (const VColumn& column : table.Columns()) {
    std::string c = QuoteName(column.name);
    items.push_back("COUNT(" + c + ")");
    items.push_back("COUNT(DISTINCT " + c + ")");
    if (column.kind == plugin::kColumnDate) {
      // A date kept as text (only loaded files have them) counts by the day it reads as.
      const std::string day = column.text_date.empty()
                                  ? c
                                  : SqlDialect::For("duckdb")
                                        .WithTextDates({{column.name, column.text_date}})
                                        .ColumnRef(column.name);
      // CASE without ELSE gives null, which COUNT skips, so only dates on the 1st are counted.
      items.push_back("COUNT(CASE WHEN DAY(" + day + ") = 1 THEN 1 END)");
    } else if (column.kind == plugin::kColumnNumber) {
      // Figures kept as text (only loaded files have them) count by the number each cell reads as.
      const std::string figure =
          !column.text_number ? c
                              : SqlDialect::For("duckdb")
                                    .WithTextNumbers({{column.name, column.TextNumberReading()}})
                                    .ColumnRef(column.name);
      items.push_back("MIN(" + figure + ")");
      items.push_back("MAX(" + figure + ")");
      items.push_back("COUNT(CASE WHEN " + figure + " > 0 THEN 1 END)");
    }
  }
  std::string sql = "SELECT " + absl::StrJoin(items, ", ") + " FROM " + QuoteName(table.name);
  plugin::Result result;
  try {
    result = source.Query(ctx, sql, {.max_rows = 1});
  } catch (const std::exception&) {
    // Every failure of the statistics query leaves as the coded query error.
    throw QueryError(std::current_exception());
  }
  if (result.rows.size() != 1) {
    // Thrown outside the try block, so it leaves as Internal and is not turned into a query error.
    throw Internal(
        absl::StrFormat("the column statistics query returned %d rows", result.rows.size()));
  }
  const plugin::Row& row = result.rows[0];
  auto rows = static_cast<int64_t>(CellNumber(row, 0));
  std::vector<ColumnStats> out;
  // Cell 0 is COUNT(*). From there a column takes two cells, a date three and a number five: a
  // text column followed by a number uses cells 1 to 2 and 3 to 7. A branch that reads too few or
  // too many shifts every later column.
  size_t cell = 1;
  for (const VColumn& column : table.Columns()) {
    ColumnStats stats{.name = column.name,
                      .kind = column.kind,
                      .db_type = column.db_type,
                      .personal = column.personal,
                      .rows = rows,
                      .samples = column.samples};
    stats.filled = static_cast<int64_t>(CellNumber(row, cell++));
    stats.distinct = static_cast<int64_t>(CellNumber(row, cell++));
    if (column.kind == plugin::kColumnDate) {
      stats.first_of_month = static_cast<int64_t>(CellNumber(row, cell++));
    } else if (column.kind == plugin::kColumnNumber) {
      // A number column without values gets 0 for both ends of its range; filled being 0 tells it
      // from a column of real zeros.
      stats.min = CellNumber(row, cell++);
      stats.max = CellNumber(row, cell++);
      stats.positive = static_cast<int64_t>(CellNumber(row, cell++));
    }
    out.push_back(std::move(stats));
  }
  return out;
}

}  // namespace ks::answer
