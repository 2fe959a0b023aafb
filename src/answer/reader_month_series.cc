// A breakdown by the table's column of months or quarters, asked by the month or quarter and
// ranked by nothing ("accidents by month in 1991", "quarterly revenue in 2002"), is the parts of
// the year in turn: it is read as a series in calendar order rather than the parts ranked by
// their figure.
#include "answer/month_order.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

void ReadMonthsAsSeries(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if ((!road.months_grouped && !road.quarters_grouped) || table == nullptr || road.out.wants_rank ||
      choices.output != "ranking" || choices.top || choices.sort || choices.having ||
      choices.measures.empty() || choices.groupings.size() != 1 ||
      !KeptPartOfYear(*table, choices.groupings.front().column)) {
    return;
  }
  road.out.choices.output = "trend";
}

}  // namespace ks::answer::internal
