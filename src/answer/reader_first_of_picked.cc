// "What was the first film with a cameo role", "who was the last commissioner from the Labour
// party": the first (or last) of the rows a condition picks, where the noun after the edge word
// names the rows themselves rather than a column, so the column that labels the rows is shown.
// The rows are ordered by the table's one time column when it has one, else by its one column of
// places (first is the best place), else as the file lists them. A table with both a time and
// places, or with times but no single column of them, leaves the order unsure: left as read.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/check.h"
#include "answer/column_pairs.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the reading so far only picks rows, perhaps showing the label of those it picks.
bool OnlyPicksRows(const Road& road, const VColumn& label) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  const bool picked = std::any_of(choices.filters.begin(), choices.filters.end(),
                                  [](const Filter& filter) { return filter.from == "user"; });
  const bool shows_label =
      choices.columns.empty() || (choices.columns.size() == 1 && choices.columns[0] == label.name);
  return picked && shows_label && out.shortcut.empty() && choices.measures.empty() &&
         choices.groupings.empty() && choices.chart.empty() && !choices.compare && !choices.top &&
         !choices.sort && !choices.row_place && !out.wants_rank && !out.wants_share &&
         !out.wants_change && !out.wants_trend && choices.share_of.empty();
}

// Words that follow "first" or "last" without naming the rows: a count ("the first two"), a
// part of an event ("the first round"), the place itself ("first place") or a stretch of time
// ("the last week").
bool NamesNoRows(std::string_view word) {
  static const RE2 kNoRows(
      R"(^(?:one|ones|two|three|four|five|six|seven|eight|nine|ten|few|couple|several|)"
      R"(place|position|prize|time|times|round|rounds|half|quarter|leg|stage|name|names|)"
      R"(hours?|days?|nights?|weeks?|weekends?|months?|years?|seasons?|decades?)$)");
  return IsStopWord(word) || IsNumber(word) || RE2::FullMatch(word, kNoRows);
}

// True when the table holds times that no one column orders: two dates ("Took office", "Left
// office") leave "first" unsure.
bool TimesWithoutOrder(const VTable& table) {
  return TimeColumn(table) == nullptr &&
         std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
           return !column.hidden && (column.kind == "date" || YearNumber(column));
         });
}

// True when every row holds a place: a blank place (a medal shown in place of a number) would
// drop its row from the ranking and let a later row stand first.
bool EveryRowPlaced(const VTable& table, const VColumn& place) {
  return table.rows > 0 && place.filled == table.rows;
}

}  // namespace

void ReadFirstOfPickedKind(Road& road, const VTable& table, bool keeps_file_order) {
  if (ReadLastToFinish(road, table, keeps_file_order)) return;
  static const RE2 kOpening(
      R"(^\s*(?:who|what|which)\s+(?:is|was|were|are)\s+the\s+(first|last)\s+)"
      R"((?:(?:\d{1,2}|two|three|four|five|six|seven|eight|nine|ten)\s+)?([a-z]+)\s+\S)");
  re2::StringPiece edge, noun;
  if (!RE2::PartialMatch(road.lowered, kOpening, &edge, &noun) || NamesNoRows(noun)) return;
  const size_t edge_at = road.OffsetOf(edge);
  const size_t noun_at = road.OffsetOf(noun);
  const VColumn* label = LabelColumn(table);
  if (label == nullptr || label->kind != "text" || label->personal || label->hidden ||
      !road.Free(edge_at, edge_at + edge.size()) || !OnlyPicksRows(road, *label)) {
    return;
  }
  // A row told by two sides (a home and an away team, an origin and a destination) is not named
  // by one of them: "the first game to end 0-2" is neither home team alone.
  if (PairOf(table, *label)) return;
  const bool row_noun =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const std::pair<size_t, size_t>& span) { return span.first == noun_at; });
  if (!row_noun &&
      (!road.Free(noun_at, noun_at + noun.size()) || !NounFitsRows(table, std::string(noun)))) {
    return;
  }
  const bool earliest = edge == "first";
  const VColumn* time = TimeColumn(table);
  const VColumn* place = PlaceColumn(table);
  if ((time != nullptr && place != nullptr) || time == label || place == label) return;
  const VColumn* ordering = time != nullptr ? time : place;
  // The file's order picks one row at its edge, never a count of them.
  const bool counted = CountSaidAtEdge(road, edge_at + edge.size());
  if (ordering == nullptr && (counted || TimesWithoutOrder(table) || !keeps_file_order)) return;
  if (place != nullptr && !EveryRowPlaced(table, *place)) return;
  road.Take(edge_at, edge_at + edge.size());
  road.TakeIfFree(re2::StringPiece(road.lowered.data() + noun_at, noun.size()));
  road.identifiers_named.clear();
  road.noun_columns.clear();
  if (ordering != nullptr) {
    road.out.choices.columns.clear();
    RankByTime(road, *label, *ordering, earliest);
    TakeCountOfEdgeRows(road, edge_at + edge.size());
    road.out.hints.push_back(StrCat(label->name, " of the rows picked is ranked by the ",
                                    earliest ? "lowest " : "highest ", ordering->name));
    return;
  }
  Choices& choices = road.out.choices;
  choices.columns = {label->name};
  choices.output = "list";
  choices.output_from = "user";
  choices.row_place = RowPlace{.place = std::string(edge), .from = "user"};
  road.out.hints.push_back(StrCat(label->name, " is taken from the ", std::string(edge),
                                  " of the rows picked, in the file's order"));
}

}  // namespace ks::answer::internal
