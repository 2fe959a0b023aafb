// "Which nation ranked 4th" over a medal table that leaves the rank blank on rows tied with the
// one above: no row holds 4, yet the nation asked for may be one of the blank ones. A condition
// on a column left blank on some rows that keeps no row says nothing sure, so the question is
// not answered rather than shown as "nothing matched".
#include <absl/strings/str_cat.h>

#include "answer/engine/road.h"
#include "answer/figure_names.h"

namespace ks::answer {

std::string Engine::Road::BlankFilterFails(const Choices& choices) const {
  const VTable* table = vocab->Table(choices.table);
  if (table == nullptr || table->rows <= 0) return "";
  for (const Filter& filter : choices.filters) {
    if (filter.op != "=" && filter.op != "in") continue;
    const VColumn* column = table->Column(filter.column);
    if (column == nullptr || column->kind != "number" || column->filled < 0 ||
        column->filled >= table->rows) {
      continue;
    }
    return absl::StrCat("No row holds the ", ChatOf(table, column->name), " asked, and ",
                        table->rows - column->filled, " rows leave ", ChatOf(table, column->name),
                        " blank, so the row asked for may be one of them.");
  }
  return "";
}

}  // namespace ks::answer
