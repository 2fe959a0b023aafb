// "What was the album after Pixiedust", "which treaty came before X": over a table with one row
// to each year or date, the row beside a named one is its neighbour in time. A list copied from
// a page may run from the latest down, or keep an order of its own, so the file's next row is
// not surely the next in time; the time column says it surely.
#include "answer/reader_next_by_time.h"

#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/road_hints.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the question speaks of the list's own order ("listed after", "on the list", "the
// row below X"), which only the file keeps.
bool SaysOrderOfList(const Road& road) {
  static const RE2 kListOrder(
      R"(\b(?:listed|shown|list|lists|table|chart|page|above|below|behind|ahead|top|bottom|)"
      R"(position|pos|seeded|scored|next\s+to)\b)");
  return RE2::PartialMatch(road.lowered, kListOrder);
}

// True when the question speaks of an order of finishing ("finished after", "ranked before",
// "placed next after"): a results list keeps it in the file, and a runner without a place
// (retired, disqualified) still stands in it.
bool SaysOrderOfFinishing(const Road& road) {
  static const RE2 kFinishing(
      R"(\b(?:finish|finished|finishes|finishing|placed|ranked|ranks?|came\s+in)\b)");
  return RE2::PartialMatch(road.lowered, kFinishing);
}

// True when each row of the table holds its own value of `column`.
bool OneRowEachValue(const VTable& table, const VColumn& column) {
  return !column.hidden && table.rows > 0 && column.distinct == table.rows &&
         column.filled == table.rows;
}

// The time column that orders the rows the question steps along. Null where the list's own
// order or a finish is asked, or the column would leave the next row unsure: two rows of one
// year are told apart only by the file.
const VColumn* OrderingColumn(const Road& road, const VTable& table) {
  if (SaysOrderOfList(road) || SaysOrderOfFinishing(road)) return nullptr;
  const VColumn* ordering = TimeColumn(table);
  return ordering != nullptr && OneRowEachValue(table, *ordering) ? ordering : nullptr;
}

// True when the reading so far shows one column of the row beside the named one, under
// conditions on other columns than `ordering` alone.
bool ShowsOneCellBeside(const Road& road, const VColumn& ordering) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || choices.output != "list" || choices.columns.size() != 1 ||
      !choices.measures.empty() || !choices.groupings.empty() || choices.top || choices.sort ||
      choices.period || choices.having || choices.compare || !choices.share_of.empty() ||
      !choices.chart.empty() || out.wants_share || out.wants_change || out.wants_trend) {
    return false;
  }
  return std::none_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return EqualFold(filter.column, ordering.name);
  });
}

}  // namespace

void ReadNeighbourInOrder(Road& road, const VTable* table) {
  // A neighbour another pass found it cannot read (a winner of a list of results) stays so.
  if (table == nullptr || !road.out.choices.row_place || road.row_order_asked) return;
  LetGoOfDayOfNamedRow(road, *table);
  const RowPlace place = *road.out.choices.row_place;
  if ((place.place != "after" && place.place != "before") || place.value.empty() ||
      place.from != "user") {
    return;
  }
  const VColumn* ordering = OrderingColumn(road, *table);
  if (ordering == nullptr || !ShowsOneCellBeside(road, *ordering)) return;
  const VColumn* named = table->Column(place.column);
  const VColumn* shown = table->Column(road.out.choices.columns.front());
  // A row named by a number ("the song after track 5") is named by its place in the list. The
  // cells of a column looked up for this question are only those it says: the rows cannot be
  // ranked by them.
  if (named == nullptr || shown == nullptr || named == ordering || shown == ordering ||
      named->kind != "text" || shown->kind != "text" || shown->personal || shown->hidden ||
      named->looked_up || shown->looked_up) {
    return;
  }
  const bool forward = place.place == "after";
  Choices& choices = road.out.choices;
  choices.filters.push_back(Filter{.column = ordering->name,
                                   .op = forward ? ">" : "<",
                                   .values = {RowReference(named->name, place.value)},
                                   .from = "user"});
  choices.row_place.reset();
  choices.columns.clear();
  road.out.group_at.clear();
  road.noun_columns.clear();
  RankByTime(road, *shown, *ordering, forward);
  // " in the file" covers "at that place in the file" too.
  DropHints(road, " in the file");
  DropHints(road, "stands on several rows");
  road.out.hints.push_back(StrCat(shown->name, " of the ", forward ? "earliest " : "latest ",
                                  ordering->name, forward ? " after" : " before", " the one of ",
                                  place.value, " is asked for"));
}

}  // namespace ks::answer::internal
