// A condition said with "not" keeps every row whose cell is something else, and a table's row of
// totals is such a row in nearly every column: its label stands where the seasons stand, and
// its other cells are blank or notes ("8 July 2009" under Country). So "the season in which the
// country was not Belgium" would list "Total" beside the one season meant, and "which title had
// no album" would list it for its blank album. Where the labels of the total rows are all known
// and surely mark totals, the reading leaves those rows out, as the readings that rank rows do;
// where they are not, no reading by "not" over such a table is complete.
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/total_rows.h"

namespace ks::answer::internal {
namespace {

// True for an operator that keeps the rows holding anything other than the values it names.
bool KeepsTheOtherRows(std::string_view op) {
  return op == "!=" || op == "not_in" || op == "is_null";
}

}  // namespace

bool LeaveOutTotalRowsOfNegation(Road& road, const VTable* table) {
  if (table == nullptr) return true;
  const VColumn* totals = TotalRowColumn(*table);
  if (totals == nullptr) return true;
  const std::vector<Filter>& filters = road.out.choices.filters;
  // The readings that leave the total rows out themselves do so with a condition of their own.
  const auto said = [](const Filter& filter) { return filter.from != "default"; };
  if (std::none_of(filters.begin(), filters.end(), [&](const Filter& filter) {
        return said(filter) && KeepsTheOtherRows(filter.op);
      })) {
    return true;
  }
  // Rows picked by their labels ("Leeds", "Total" itself) already say which rows are meant, and
  // total rows already left out need no second condition.
  const bool on_labels_already =
      std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
        return EqualFold(filter.column, totals->name) &&
               (filter.op == "=" || filter.op == "in" || !said(filter));
      });
  if (on_labels_already) return true;
  // A label said not to be meant ("other than 2001/02") leaves the total row in beside it.
  const bool label_negated = std::any_of(filters.begin(), filters.end(), [&](const Filter& f) {
    return EqualFold(f.column, totals->name) && KeepsTheOtherRows(f.op);
  });
  if (label_negated || !TotalRowsSurelyLeftOut(*table)) return false;
  const std::optional<Filter> left_out = TotalRowsLeftOut(*table, "");
  if (!left_out || left_out->values.empty()) return false;
  LeaveOutTotalRows(road, *left_out);
  return true;
}

}  // namespace ks::answer::internal
