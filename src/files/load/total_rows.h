// File: files/load/total_rows.h
//
// Finds grand-total lines inside the data of a report: rows whose number, in
// one or more numeric columns, equals within 0.1% the sum of all the other
// rows of that column. Loaded as ordinary rows they would double every sum,
// share and ranking asked of the table later. The search only finds them;
// callers decide whether to leave them out.
//
// Ordinary money and count columns are summed in integer millionths; a column
// with other written forms (parentheses, other currency marks, exponents,
// more digits) or one that would overflow is summed exactly in decimals.
//
// Only reads the rows, examining a few columns at once on threads of its own;
// it builds the name index of `rows` first, so one Rows is not shared between
// threads meanwhile.
//
// Example:
//   std::vector<TotalRow> found = FindTotalRows(rows, {"Jan", "Feb"});
//   for (const TotalRow& t : found) parsed.total_row_indexes.push_back(t.row_index);
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/rows.h"

namespace ks::files::load {

// One row found.
struct TotalRow {
  int64_t row_index = 0;             // among the data rows, from 0
  std::vector<std::string> columns;  // where it equals the rest, in the given order
  double value = 0;                  // its number in columns[0]
  double others_sum = 0;             // the sum of every other row of columns[0]
  nlohmann::json row;                // the row as Rows::Map gives it

  // "row_index", "columns", "column_count", "value", "others_sum", "row".
  nlohmann::ordered_json ToJson() const;
};

// The rows of at least 20 data rows that equal the rest of a numeric column,
// most matching columns first. A row that matches in one column only is kept
// when one or two columns were given, or when it is the column with the
// largest sum. Never fails; empty when nothing is found.
std::vector<TotalRow> FindTotalRows(const core::Rows& rows,
                                    const std::vector<std::string>& numeric_columns);

// The same search over a table of 5 to 19 data rows, of which at least two columns add up to
// more than 100: a row that matches in one column is kept only when it is the column with the
// largest sum. Empty otherwise. Such rows are left loaded: what they mark is kept for reading
// the table.
std::vector<TotalRow> FindShortTableTotalRows(const core::Rows& rows,
                                              const std::vector<std::string>& numeric_columns);

// The label of each total row of `totals`, keyed by its column: the row's cell in the first of
// `text_columns` that is filled and stands on no other row, so that leaving that label out
// leaves out the total row alone. A row without such a cell has no label.
std::map<std::string, std::vector<std::string>> TotalRowLabels(
    const core::Rows& rows, const std::vector<TotalRow>& totals,
    const std::vector<std::string>& text_columns);

// A cell as total-row detection reads it, as the nearest float: currency
// marks and valid digit grouping ("1,234,567", "1,23,456") allowed,
// parentheses negating; nullopt for a blank or a word. What leaving a total
// row out takes off a column is summed from this reading.
std::optional<double> TotalRowNumber(std::string_view cell);

// The fast reading of a plain amount in millionths ("$1,234.5" gives
// 1234500000); nullopt for any other form. Exposed for tests.
std::optional<int64_t> FastMicros(std::string_view text);

}  // namespace ks::files::load
