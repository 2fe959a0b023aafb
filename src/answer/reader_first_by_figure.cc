// "Which performer was last in the series", "what driver is first on the points list": the edge
// word placed by a figure the reading took ("the series" of No. in series, "the points list")
// ranks the asked column by that figure. A column numbering the rows one by one, of places or of
// years stands first at its smallest; any other figure, said with the list it heads ("the points
// list"), stands first at its largest. Only where one column is asked and one figure read.
#include <re2/re2.h>

#include <optional>
#include <string>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The figure the reading took at a word within [start, end); null when none or another.
const VColumn* FigureReadWithin(const Road& road, const VTable& table, size_t start, size_t end) {
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.size() != 1) return nullptr;
  for (const auto& [column, at] : road.measure_at) {
    if (column == measures.front().column && at >= start && at < end) return table.Column(column);
  }
  for (const Road::Figure& figure : road.figures) {
    if (figure.column == measures.front().column && figure.start >= start && figure.start < end) {
      return table.Column(figure.column);
    }
  }
  return nullptr;
}

// True when `figure` numbers the rows in one unbroken run (281, 282, 283): figures that only
// differ from row to row (points 4, 9, 12) number nothing.
bool NumbersRowsInARun(const VTable& table, const VColumn& figure) {
  return NumbersRowsOneByOne(table, figure) && figure.least && figure.most &&
         *figure.most - *figure.least + 1 == static_cast<double>(table.rows);
}

// True when the smallest value of `figure` stands first: it numbers the rows, places them, or
// dates them.
bool SmallestFirst(const VTable& table, const VColumn& figure) {
  return NumbersRowsInARun(table, figure) || YearNumber(figure) || &figure == PlaceColumn(table);
}

}  // namespace

void ReadEdgeByFigure(Road& road, const VTable* table) {
  static const RE2 kPlaced(
      R"(\b(first|last)\s+((?:in|on)\s+the\s+)([a-z]+(?:\s+[a-z]+)??)(\s+list)?\s*[?.!]?\s*$)");
  re2::StringPiece edge, opening, words, list;
  if (table == nullptr ||
      !RE2::PartialMatch(road.lowered, kPlaced, &edge, &opening, &words, &list)) {
    return;
  }
  const Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || !choices.groupings.front().grain.empty() || choices.top ||
      choices.row_place || !choices.columns.empty() || choices.compare || choices.having ||
      !road.out.shortcut.empty() || road.out.wants_share || road.out.wants_change ||
      road.out.wants_trend || choices.measures.size() != 1 ||
      choices.measures.front().agg != "sum") {
    return;
  }
  const size_t edge_at = road.OffsetOf(edge);
  const size_t opening_at = road.OffsetOf(opening);
  const size_t words_at = road.OffsetOf(words);
  if (!road.Free(edge_at, edge_at + edge.size()) ||
      !road.Free(opening_at, opening_at + opening.size()) ||
      (!list.empty() && !road.Free(road.OffsetOf(list), road.OffsetOf(list) + list.size()))) {
    return;
  }
  const VColumn* asked = table->Column(choices.groupings.front().column);
  const VColumn* figure = FigureReadWithin(road, *table, words_at, words_at + words.size());
  if (asked == nullptr || figure == nullptr || asked == figure || asked->kind != "text" ||
      asked->personal || figure->kind != "number") {
    return;
  }
  const bool first = edge == "first";
  const bool smallest_first = SmallestFirst(*table, *figure);
  // "first on the points list" says the list the figure heads; "first in the points" says none.
  if (!smallest_first && list.empty()) return;
  road.Take(edge_at, edge_at + edge.size());
  road.Take(opening_at, opening_at + opening.size());
  if (!list.empty()) road.TakeIfFree(list);
  if (smallest_first) {
    RankByTime(road, *asked, *figure, first);
  } else {
    Choices& ranked = road.out.choices;
    ranked.top = Top{.n = 1, .asc = !first, .from = "user"};
    ranked.output = "ranking";
    ranked.output_from = "user";
    road.out.wants_rank = true;
    road.out.rank_asc = !first;
  }
  road.out.hints.push_back(StrCat(asked->name, " is ranked by ", figure->name, ", ",
                                  first == smallest_first ? "smallest" : "largest", " first"));
}

}  // namespace ks::answer::internal
