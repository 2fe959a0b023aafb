// File: answer/year_cells.h
//
// The year written in a text cell ("1952", "March 1965", "1965 (re-issue)", "Released: May
// 1999"), as SQL on every engine and as read here from a column's samples. The SQL figure is the
// cell's first year: four digits, the first a 1 or a 2, with no digit either side; a cell with
// none gives NULL, never a guess. A cell may hold a span ("1952–56", "2004–2008", "2009–"),
// whose first year stands for all of it only where a bound does not fall inside the span: the
// reader checks that over every cell before it compares the figure with a year.
//
// Plain functions over their arguments: safe to call from any thread.
//
// Example:
//   YearOfCellSql(SqlDialect::For("duckdb"), "Released");
//   // TRY_CAST(regexp_extract("Released", '...', 1) AS INTEGER)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/sql_dialect.h"
#include "answer/vocab.h"

namespace ks::answer {

// The name of the figure in a Filter's `pair`: the year in each cell of a text column.
inline constexpr std::string_view kYearOfCell = "year";

// The SQL of a cell's first year, NULL for a cell without one. Throws InvalidArgument for an
// engine it cannot write.
std::string YearOfCellSql(const SqlDialect& dialect, std::string_view column);

// The years a cell covers: `first` as the SQL figure reads it, and the earliest and latest
// year it names ("1952–56" covers 1952 to 1956; "2009–present" has no last year).
struct CellYears {
  int first = 0;
  int low = 0;
  std::optional<int> high;  // none for a span still open
};

// What a cell holds: no digit at all, readable years, or digits that read as no year with
// certainty ("194?", "c. 850", "12345"), which a condition on the year must not pass over.
struct CellYearReading {
  bool digits = false;
  std::optional<CellYears> years;  // set when readable
};
CellYearReading ReadCellYears(std::string_view cell);

// True for a visible text column every cell of which was sampled, whose cells are years as
// ReadCellYears reads them or hold no digit ("Unknown", "—"), at least half of them and two
// holding a year, each short enough to be a time and not a sentence that happens to name one.
bool HoldsYearCells(const VColumn& column);

// True when some sampled cell of `column` covers years both inside and outside the whole years
// from `first` to `last` (either may be open): the cell's first year would then stand for
// years the bound cuts through ("1965–72" before 1970).
bool BoundCutsCell(const VColumn& column, std::optional<int> first, std::optional<int> last);

}  // namespace ks::answer
