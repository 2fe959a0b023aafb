// "What was the status of the last ship", "what is the short name of the first swara": one column
// of the row at an edge, the noun after the edge word naming the rows (their label column, a
// noun of them, or a word the label fits). The rows are ordered by the table's one time column
// when it has one, else by its one column of places, else as the file lists them; a table with
// both, or with times that no one column orders, leaves "first" unsure and the question as read.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Words after "first" or "last" that name a part, a standing or a stretch of time, never the
// rows: "the score of the first round", "the winner of the last year".
bool NamesNoRows(std::string_view word) {
  static const RE2 kNoRows(
      R"(^(?:one|ones|two|three|four|five|six|seven|eight|nine|ten|few|couple|several|)"
      R"(place|position|prize|time|times|round|rounds|half|quarter|leg|stage|lap|laps|set|)"
      R"(sets|inning|innings|period|name|names|hours?|days?|nights?|weeks?|weekends?|)"
      R"(months?|years?|seasons?|decades?|centur(?:y|ies))$)");
  return IsStopWord(word) || IsNumber(word) || RE2::FullMatch(word, kNoRows);
}

// The column a grouping or a figure of the reading was read from at `at`; null when none.
const VColumn* ColumnReadAt(const Road& road, const VTable& table, size_t at) {
  for (const auto& [column, start] : road.out.group_at) {
    if (start == at) return table.Column(column);
  }
  for (const auto& [column, start] : road.measure_at) {
    if (start == at) return table.Column(column);
  }
  return nullptr;
}

// True when the reading so far is `asked` alone (grouped, or added up as a figure), perhaps
// beside a grouping by `rows` that only names the rows.
bool OnlyAskedRead(const Road& road, const VColumn& asked, const VColumn* rows) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  for (const Grouping& grouping : choices.groupings) {
    if (!grouping.grain.empty() ||
        (grouping.column != asked.name && (rows == nullptr || grouping.column != rows->name))) {
      return false;
    }
  }
  for (const Measure& measure : choices.measures) {
    if (measure.column != asked.name) return false;
  }
  return out.shortcut.empty() && choices.measures.size() <= 1 && choices.filters.empty() &&
         choices.columns.empty() && choices.chart.empty() && !choices.compare && !choices.top &&
         !choices.sort && !choices.row_place && !choices.period && !choices.having &&
         !out.wants_share && !out.wants_change && !out.wants_trend && choices.share_of.empty();
}

// True when the table holds times that no one column orders.
bool TimesWithoutOrder(const VTable& table) {
  return TimeColumn(table) == nullptr &&
         std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
           return !column.hidden && (column.kind == "date" || YearNumber(column));
         });
}

// True when the word `noun` at `start` names the rows whose edge is asked: a column read there
// that holds one row per value, a noun known for the rows, or a free word the label fits.
bool NamesTheRows(const Road& road, const VTable& table, const VColumn* read_there,
                  std::string_view noun, size_t start) {
  if (NamesNoRows(noun)) return false;
  // A column holding each of its values on its own row names the rows as well as their label.
  if (read_there != nullptr) {
    return read_there->kind == "text" && !read_there->personal && !read_there->hidden &&
           EachOnItsOwnRow(table, *read_there);
  }
  const VColumn* label = LabelColumn(table);
  if (label == nullptr || label->personal || label->hidden) return false;
  const bool row_noun =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const std::pair<size_t, size_t>& span) { return span.first == start; });
  return row_noun || (road.Free(start, start + noun.size()) && NounFitsRows(table, noun));
}

}  // namespace

void ReadCellOfEdgeRow(Road& road, const VTable& table, bool keeps_file_order) {
  static const RE2 kAsked(
      R"(^\s*(?:what|who|which)\s+(?:is|was|were|are)\s+the\s+([a-z][a-z ]*?)\s+of\s+the\s+)"
      R"((?:very\s+)?(first|last)\s+([a-z]+)\s*[?.!]?\s*$)");
  re2::StringPiece asked_words, edge, noun;
  if (!RE2::FullMatch(road.lowered, kAsked, &asked_words, &edge, &noun)) return;
  const size_t edge_at = road.OffsetOf(edge);
  const size_t noun_at = road.OffsetOf(noun);
  const VColumn* asked = ColumnReadAt(road, table, road.OffsetOf(asked_words));
  const VColumn* rows = ColumnReadAt(road, table, noun_at);
  if (asked == nullptr || asked == rows || asked->personal || asked->hidden ||
      !road.Free(edge_at, edge_at + edge.size()) || !OnlyAskedRead(road, *asked, rows) ||
      !NamesTheRows(road, table, rows, {noun.data(), noun.size()}, noun_at)) {
    return;
  }
  const bool earliest = edge == "first";
  const VColumn* time = TimeColumn(table);
  const VColumn* place = PlaceColumn(table);
  if ((time != nullptr && place != nullptr) || asked == time || asked == place) return;
  const VColumn* ordering = time != nullptr ? time : place;
  if (ordering != nullptr) {
    // A ranking shows the values asked, which must be words; a blank place would drop its row.
    if (asked->kind != "text" || (ordering == place && place->filled != table.rows)) return;
  } else if (!keeps_file_order || TimesWithoutOrder(table)) {
    return;
  }
  road.Take(edge_at, edge_at + edge.size());
  road.TakeIfFree(noun);
  static const RE2 kVery(R"(\b(very)\s+(?:first|last)\b)");
  re2::StringPiece very;
  if (RE2::PartialMatch(road.lowered, kVery, &very)) road.TakeIfFree(very);
  Choices& choices = road.out.choices;
  choices.measures.clear();
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
  if (ordering != nullptr) {
    RankByTime(road, *asked, *ordering, earliest);
    road.out.hints.push_back(StrCat(asked->name, " of the ", earliest ? "first" : "last",
                                    " row is ranked by the ", earliest ? "lowest " : "highest ",
                                    ordering->name));
    return;
  }
  choices.groupings.clear();
  choices.columns = {asked->name};
  choices.output = "list";
  choices.output_from = "user";
  choices.row_place = RowPlace{.place = std::string(edge), .from = "user"};
  road.out.hints.push_back(
      StrCat(asked->name, " is taken from the ", std::string(edge), " row, in the file's order"));
}

}  // namespace ks::answer::internal
