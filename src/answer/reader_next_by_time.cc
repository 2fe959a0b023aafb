// "What was the album after Pixiedust", "which treaty came before X": over a table with one row
// to each year or date, the row beside a named one is its neighbour in time. A list copied from
// a page may run from the latest down, or keep an order of its own, so the file's next row is
// not surely the next in time; the time column says it surely.
#include "answer/reader_next_by_time.h"

#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the question speaks of the list's own order ("listed after", "on the list", "the
// row below X") or of an order of finishing ("finished after", "ranked before"), which the
// file keeps and time does not.
bool SaysOrderOfList(const Road& road) {
  static const RE2 kListOrder(
      R"(\b(?:listed|shown|list|lists|table|chart|page|above|below|behind|ahead|top|bottom|)"
      R"(finish|finished|finishes|finishing|placed|ranked|ranks?|position|pos|seeded|scored|)"
      R"(came\s+in|next\s+to)\b)");
  return RE2::PartialMatch(road.lowered, kListOrder);
}

// True when the reading so far shows one column of the row beside the named one, under
// conditions on other columns than `time` alone.
bool ShowsOneCellBeside(const Road& road, const VColumn& time) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || choices.output != "list" || choices.columns.size() != 1 ||
      !choices.measures.empty() || !choices.groupings.empty() || choices.top || choices.sort ||
      choices.period || choices.having || choices.compare || !choices.share_of.empty() ||
      !choices.chart.empty() || out.wants_share || out.wants_change || out.wants_trend) {
    return false;
  }
  return std::none_of(choices.filters.begin(), choices.filters.end(),
                      [&](const Filter& filter) { return EqualFold(filter.column, time.name); });
}

void DropHintsOf(Road& road, std::string_view part) {
  std::erase_if(road.out.hints,
                [&](const std::string& hint) { return hint.find(part) != std::string::npos; });
}

}  // namespace

void ReadNeighbourInTime(Road& road, const VTable* table) {
  // A neighbour another pass found it cannot read (a winner of a list of results) stays so.
  if (table == nullptr || !road.out.choices.row_place || road.row_order_asked) return;
  const RowPlace place = *road.out.choices.row_place;
  if ((place.place != "after" && place.place != "before") || place.value.empty() ||
      place.from != "user") {
    return;
  }
  const VColumn* time = TimeColumn(*table);
  // Two rows of one year would leave the next one unsure: the file's order between them is
  // all that tells them apart.
  if (time == nullptr || time->hidden || table->rows <= 0 || time->distinct != table->rows ||
      time->filled != table->rows || !ShowsOneCellBeside(road, *time) || SaysOrderOfList(road)) {
    return;
  }
  const VColumn* named = table->Column(place.column);
  const VColumn* shown = table->Column(road.out.choices.columns.front());
  // A row named by a number ("the song after track 5") is named by its place in the list.
  if (named == nullptr || shown == nullptr || named == time || shown == time ||
      named->kind != "text" || shown->kind != "text" || shown->personal || shown->hidden) {
    return;
  }
  const bool forward = place.place == "after";
  Choices& choices = road.out.choices;
  choices.filters.push_back(Filter{.column = time->name,
                                   .op = forward ? ">" : "<",
                                   .values = {RowReference(named->name, place.value)},
                                   .from = "user"});
  choices.row_place.reset();
  choices.columns.clear();
  road.out.group_at.clear();
  road.noun_columns.clear();
  RankByTime(road, *shown, *time, forward);
  DropHintsOf(road, "at that place in the file");
  DropHintsOf(road, "stands on several rows");
  road.out.hints.push_back(StrCat(shown->name, " of the ", forward ? "earliest " : "latest ",
                                  time->name, forward ? " after" : " before", " the one of ",
                                  place.value, " is asked for"));
}

}  // namespace ks::answer::internal
