// "What share of films are rated R" over a list with one film a row, read as the different
// names of its film column: where nearly every row holds a name of its own but a few names stand
// on two rows (two films of one title), the whole counted by its names is a few short of the
// rows, and a share of the names is not the share of the films listed. Unless the question says
// the names are counted once each ("different"), the share is not answered, as a count of such
// names asked of the list is not (near_key_names_counted.cc).
#include <absl/strings/str_cat.h>

#include <optional>

#include "answer/engine/result_count.h"
#include "answer/engine/road.h"
#include "answer/figure_names.h"

namespace ks::answer {
namespace {

// True for a share of the rows counted by a text column's different values.
bool SharesNames(const Choices& choices) {
  if (choices.output != "share" || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.compare || choices.top || choices.having) {
    return false;
  }
  const Measure& measure = choices.measures.front();
  return measure.agg == "count_distinct" && measure.column != "*" && measure.grain.empty() &&
         measure.pair.empty() && measure.per.empty();
}

// The whole of the share: the count its "whole" row holds; -1 when there is none.
int64_t WholeOf(const std::vector<plugin::Row>& rows) {
  for (const plugin::Row& row : rows) {
    if (row.size() >= 2 && row[0].is_string() && row[0].get<std::string>() == "whole") {
      return CountOf(row[1]);
    }
  }
  return -1;
}

}  // namespace

std::string Engine::Road::NearKeyNamesSharedFails(const Choices& choices,
                                                  const std::vector<plugin::Row>& rows) const {
  if (!SharesNames(choices) || SaysCountedOnce()) return "";
  const VTable* table = vocab->Table(choices.table);
  const VColumn* column =
      table == nullptr ? nullptr : table->Column(choices.measures.front().column);
  if (column == nullptr || column->kind != "text" || column->personal) return "";
  const int64_t names = WholeOf(rows);
  if (names <= 0) return "";
  const std::optional<int64_t> named_rows = RowsOfNearKeyNames(choices, column->name, names);
  if (!named_rows) return "";
  return absl::StrCat("Nearly every row holds a ", ChatOf(table, column->name),
                      " of its own, but a few stand on more than one row (", *named_rows, " rows, ",
                      names,
                      " different), so it is unsure whether a share of the rows or of the "
                      "different values is meant.");
}

}  // namespace ks::answer
