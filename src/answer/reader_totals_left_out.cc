// Leaving a table's rows of totals out of a reading: a "Total" row closing a medal table is none
// of the nations, so readings that set rows against each other drop it, and say so, wherever
// its labels are all known.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/total_rows.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {

std::optional<Filter> TotalRowsLeftOut(const VTable& table, std::string_view named) {
  const VColumn* totals = TotalRowColumn(table);
  if (totals == nullptr) return Filter{};
  if (totals->looked_up || static_cast<int64_t>(totals->samples.size()) < totals->distinct) {
    return std::nullopt;
  }
  Filter left_out{.column = totals->name, .op = "not_in", .from = "default"};
  for (const std::string& cell : totals->samples) {
    if (!LabelsTotalRowOf(*totals, cell)) continue;
    if (EqualFold(TrimAsciiSpace(cell), TrimAsciiSpace(named))) return std::nullopt;
    left_out.values.emplace_back(cell);
  }
  return left_out;
}

void LeaveOutTotalRows(Road& road, const Filter& left_out) {
  std::vector<Filter>& filters = road.out.choices.filters;
  if (left_out.column.empty() ||
      std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
        return filter.op == "not_in" && EqualFold(filter.column, left_out.column);
      })) {
    return;
  }
  filters.push_back(left_out);
  road.out.hints.push_back(
      StrCat("the total rows of ", left_out.column, " are left out: they are none of the rows"));
}

}  // namespace ks::answer::internal
