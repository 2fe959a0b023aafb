// "What was the first film with a cameo role", "who was the last commissioner from the Labour
// party": the first (or last) of the rows a condition picks, where the noun after the edge word
// names the rows themselves rather than a column, so the column that labels the rows is shown.
// The rows are ordered by the table's one time column when it has one, else by its one column of
// places (first is the best place), else as the file lists them. A table with both a time and
// places, or with times but no single column of them, leaves the order unsure: left as read.
// "The most recent order from Bob", "the earliest ticket": words of time alone ("earliest",
// "latest", "newest", "most recent") are read only over the table's one time column. Rows with no
// text label ("Order ID" of orders) are shown by the column of the noun's own ids.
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

// True when the one figure read is what the rows' noun reads as where no word asks for a figure
// ("what was the most recent order from Bob"): a count of the rows, or a figure of the column
// `label` of the noun's own ids. The noun names one row here.
bool FigureOfNounAlone(const Road& road, const VColumn& label) {
  static const RE2 kFigureWords(
      R"(\b(?:how\s+many|number|count|counted|total|tally|sum|average|mean)\b)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  return RowsNounCountedOnly(road) ||
         (measures.size() == 1 && measures.front().column == label.name &&
          !RE2::PartialMatch(road.lowered, kFigureWords));
}

// True when the reading so far only picks rows, perhaps showing the label of those it picks. The
// "most" of `most_recent` asks for a ranking, which no figure was found for yet.
bool OnlyPicksRows(const Road& road, const VColumn& label, bool most_recent) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  const bool picked = std::any_of(choices.filters.begin(), choices.filters.end(),
                                  [](const Filter& filter) { return filter.from == "user"; });
  const bool shows_label =
      choices.columns.empty() || (choices.columns.size() == 1 && choices.columns[0] == label.name);
  return picked && shows_label && out.shortcut.empty() &&
         (choices.measures.empty() || FigureOfNounAlone(road, label)) &&
         choices.groupings.empty() && choices.chart.empty() && !choices.compare && !choices.top &&
         !choices.sort && !choices.row_place && (!out.wants_rank || most_recent) &&
         !out.wants_share && !out.wants_change && !out.wants_trend && choices.share_of.empty();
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

// The column that shows the row `noun` names: a label headed as the rows' name or title, else
// the one column of the noun's own ids ("Order ID" for "order"), else the table's label. A label
// found only as the first text of one value a row (a customer who ordered once) is no name of
// an order where the order's own ids are kept.
const VColumn* RowShownBy(const VTable& table, std::string_view noun) {
  const VColumn* label = LabelColumn(table);
  if (label != nullptr && label == NamingColumn(table))
    return label->kind == "text" ? label : nullptr;
  const VColumn* ids =
      IdColumnOf(table, Singular(noun), /*table_noun=*/false, {"id", "number", "no", "code"});
  if (ids != nullptr) return !ids->personal && !ids->hidden ? ids : nullptr;
  return label != nullptr && label->kind == "text" ? label : nullptr;
}

// True for an edge word that says a time alone, which only a time column orders by.
bool SaysTimeAlone(std::string_view edge) { return edge != "first" && edge != "last"; }

}  // namespace

void ReadFirstOfPickedKind(Road& road, const VTable& table, bool keeps_file_order) {
  if (ReadLastToFinish(road, table, keeps_file_order)) return;
  static const RE2 kOpening(
      R"(^\s*(?:who|what|which)\s+(?:is|was|were|are)\s+the\s+)"
      R"((first|last|earliest|latest|newest|most\s+recent)\s+)"
      R"((?:(?:\d{1,2}|two|three|four|five|six|seven|eight|nine|ten)\s+)?([a-z]+)\s+\S)");
  re2::StringPiece edge, noun;
  if (!RE2::PartialMatch(road.lowered, kOpening, &edge, &noun) || NamesNoRows(noun)) return;
  const size_t edge_at = road.OffsetOf(edge);
  const size_t noun_at = road.OffsetOf(noun);
  const VColumn* label = RowShownBy(table, {noun.data(), noun.size()});
  if (label == nullptr || label->personal || label->hidden ||
      !road.Free(edge_at, edge_at + edge.size()) ||
      !OnlyPicksRows(road, *label, edge.starts_with("most"))) {
    return;
  }
  // A row told by two sides (a home and an away team, an origin and a destination) is not named
  // by one of them: "the first game to end 0-2" is neither home team alone.
  if (PairOf(table, *label)) return;
  const bool row_noun =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const std::pair<size_t, size_t>& span) { return span.first == noun_at; });
  // The noun's own ids name its rows, whatever the label would say of them; the noun may have
  // been read as a figure of those ids.
  const bool ids_of_noun = label != LabelColumn(table);
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool read_as_ids = ids_of_noun && !measures.empty() && measures[0].column == label->name;
  if (!row_noun && !read_as_ids &&
      (!road.Free(noun_at, noun_at + noun.size()) ||
       (!ids_of_noun && !NounFitsRows(table, std::string(noun))))) {
    return;
  }
  const bool earliest = edge == "first" || edge == "earliest";
  const VColumn* time = TimeColumn(table);
  const VColumn* place = SaysTimeAlone({edge.data(), edge.size()}) ? nullptr : PlaceColumn(table);
  if ((time != nullptr && place != nullptr) || time == label || place == label) return;
  if (time == nullptr && SaysTimeAlone({edge.data(), edge.size()})) return;
  const VColumn* ordering = time != nullptr ? time : place;
  // The file's order picks one row at its edge, never a count of them.
  const bool counted = CountSaidAtEdge(road, edge_at + edge.size());
  if (ordering == nullptr && (counted || TimesWithoutOrder(table) || !keeps_file_order)) return;
  if (place != nullptr && !EveryRowPlaced(table, *place)) return;
  if (RowsNounCountedOnly(road)) DropCountOfRowsNoun(road, table);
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
  choices.measures.clear();
  choices.columns = {label->name};
  choices.output = "list";
  choices.output_from = "user";
  choices.row_place = RowPlace{.place = std::string(edge), .from = "user"};
  road.out.hints.push_back(StrCat(label->name, " is taken from the ", std::string(edge),
                                  " of the rows picked, in the file's order"));
}

}  // namespace ks::answer::internal
