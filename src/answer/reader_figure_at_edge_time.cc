// "What was the last price of AAPL", "the first recorded rainfall at Sydney", "the most recent
// balance": a figure asked of the row at the latest (or earliest) time, not added up over every
// row. The figure's values are ranked by the latest time of their rows, so the one standing at
// the edge tops the ranking, and rows sharing that time show as a tie rather than one of them
// picked. Only the table's one time column orders the rows; without one the question is left as
// read, and the edge word unread. A whole-number column numbering the rows or things in turn
// labels them, and is left to the readers of numbering.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when nothing but one figure of the rows (perhaps some of them) is read so far.
bool OnlyFigureRead(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return out.shortcut.empty() && choices.measures.size() == 1 && choices.groupings.empty() &&
         choices.columns.empty() && choices.chart.empty() && choices.share_of.empty() &&
         !choices.top && !choices.sort && !choices.row_place && !choices.period &&
         !choices.compare && !choices.having && !choices.against && !out.wants_share &&
         !out.wants_change && !out.wants_trend && !road.row_order_asked &&
         choices.output == "number";
}

// The start of the figure's words in the question; npos when the figure was read nowhere.
size_t FigureAt(const Road& road, const Measure& figure) {
  for (const auto& [column, start] : road.measure_at) {
    if (EqualFold(column, figure.column)) return start;
  }
  return std::string_view::npos;
}

}  // namespace

void ReadFigureAtEdgeTime(Road& road, const VTable* table) {
  if (table == nullptr || !OnlyFigureRead(road)) return;
  // The edge word right before the figure, perhaps with a word saying it was taken down.
  static const RE2 kEdge(
      R"(\b(first|earliest|last|latest|most\s+recent)\s+(?:(?:recorded|reported|known|listed|available)\s+)?$)");
  // A figure said with how it is added up ("the last total of", "the latest average") is a
  // figure of its own, not one row's.
  static const RE2 kAddedUp(R"(\b(?:total|sum|average|avg|mean|median|overall|combined)\b)");
  const Measure& figure = road.out.choices.measures.front();
  const VColumn* column = table->Column(figure.column);
  const size_t at = FigureAt(road, figure);
  // A figure numbering the rows, or things in turn from 1 ("Pick" of each year's draft), labels
  // them rather than measures them.
  if (column == nullptr || column->kind != "number" || column->hidden || column->personal ||
      (figure.agg != "sum" && figure.agg != "avg") || NumbersRowsOneByOne(*table, *column) ||
      NumbersInTurn(*column) || at == std::string_view::npos ||
      RE2::PartialMatch(road.lowered, kAddedUp)) {
    return;
  }
  // "The last single that was released", "the first album to chart" name the rows by the
  // words a figure was read from: the row is asked for, not a figure of it.
  static const RE2 kRowsNamed(R"(\b(?:that|which|who|to)\b)");
  const std::string_view after = std::string_view(road.lowered).substr(at);
  if (RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kRowsNamed)) return;
  const VColumn* time = TimeColumn(*table);
  if (time == nullptr || time == column) return;
  const std::string_view before = std::string_view(road.lowered).substr(0, at);
  re2::StringPiece edge;
  if (!RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kEdge, &edge)) return;
  const size_t edge_at = road.OffsetOf(edge);
  // "most" of "most recent" may have been taken for a ranking; any other ranking is the question's.
  static const RE2 kRankWords(
      R"(\b(?:most|top|best|highest|lowest|largest|smallest|biggest|least|worst|greatest|fewest)\b)");
  re2::StringPiece rest(road.lowered);
  int rank_words = 0;
  while (RE2::FindAndConsume(&rest, kRankWords)) ++rank_words;
  const bool most_recent = edge.starts_with("most");
  if (road.out.wants_rank && !(most_recent && rank_words == 1)) return;
  if (rank_words > (most_recent ? 1 : 0) || !road.Free(edge_at, at)) return;
  road.Take(edge_at, at);
  const bool earliest = edge == "first" || edge == "earliest";
  road.out.group_at.clear();
  road.measure_at.clear();
  RankByTime(road, *column, *time, earliest);
  road.out.hints.push_back(StrCat(column->name, " is taken from the row with the ",
                                  earliest ? "earliest " : "latest ", time->name));
}

}  // namespace ks::answer::internal
