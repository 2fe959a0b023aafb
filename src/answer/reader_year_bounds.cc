// An open or closed bound of whole years over years kept as text: "albums released before
// 1999" over a Released of "1997" and "January 1999", "matches won after 1980" over dates
// written out beside "Unknown", "shows before the year 2000" over a Year of "1998" and
// "2001–2002". The rows kept are those whose cell's year (answer/year_cells.h) lies within the
// bound. Only over a column whose every cell was sampled and reads as years or holds no digit,
// and never where a bound falls inside a cell's span ("1965–72" before 1970), which is neither
// side of it: the question is then left unplaced.
#include <absl/strings/numbers.h>

#include <optional>
#include <string>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/year_cells.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr size_t kDayDigits = 10;  // "1980-01-01"

// The year an edge "YYYY-01-01" begins; nullopt for an edge inside a year.
std::optional<int> YearBegun(const std::string& edge) {
  int year = 0;
  if (edge.size() != kDayDigits || !edge.ends_with("-01-01") ||
      !absl::SimpleAtoi(edge.substr(0, 4), &year)) {
    return std::nullopt;
  }
  return year;
}

}  // namespace

std::optional<Filter> YearBoundWithinText(Road& road, const Period& period, const VTable& table,
                                          const VColumn*& year) {
  if (period.relative || (period.start.empty() && period.end.empty())) return std::nullopt;
  const std::optional<int> first = YearBegun(period.start);
  const std::optional<int> after = YearBegun(period.end);
  if ((!period.start.empty() && !first) || (!period.end.empty() && !after)) return std::nullopt;
  if (first && after && *after <= *first) return std::nullopt;
  // A year number elsewhere in the table may be the year meant.
  if (HasYearNumber(table)) return std::nullopt;
  const VColumn* column = year;
  if (column == nullptr) column = OnlyColumnWhere(table, HoldsYearCells);
  if (column == nullptr || !HoldsYearCells(*column)) return std::nullopt;
  const std::optional<int> last = after ? std::optional<int>(*after - 1) : std::nullopt;
  if (BoundCutsCell(*column, first, last)) {
    road.period_unplaced = true;
    road.out.hints.push_back(StrCat("“", period.phrase, "” falls within a span of years of ",
                                    column->name, ": its rows are on neither side"));
    return std::nullopt;
  }
  Filter filter{.column = column->name, .from = "user", .pair = std::string(kYearOfCell)};
  if (!first) {
    filter.op = "<";
    filter.values = {*after};
  } else if (!after) {
    filter.op = ">=";
    filter.values = {*first};
  } else if (*first == *last) {
    filter.op = "=";
    filter.values = {*first};
  } else {
    filter.op = "between";
    filter.values = {*first, *last};
  }
  year = column;
  return filter;
}

}  // namespace ks::answer::internal
