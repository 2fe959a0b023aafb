// "What was the first recorded price for GOOG", "what was the last attendance": the figure right
// after the edge word is the one the earliest (or latest) row holds, the rows ordered by the
// table's one time column, not a total or an average of all of them. The figure's values are
// ranked by their earliest (or latest) time, so rows sharing the edge time show as a tie, never
// one of them. Only where the question asks for that figure alone, no step read the edge word,
// and the figure is a measurement: a whole-number column numbering the rows one by one ("No."), or
// things in turn from 1 ("Pick" of each year's draft), labels them, and its first is the lowest
// number, read elsewhere.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <string>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True for a whole-number column holding one row per value: it numbers the rows.
bool NumbersTheRows(const VTable& table, const VColumn& column) {
  return (column.db_type.empty() ||
          absl::AsciiStrToLower(column.db_type).find("int") != std::string::npos) &&
         table.rows > 1 && column.distinct == table.rows;
}

// The number column whose term begins at `at` and is the reading's one figure, added up or
// averaged over the rows picked, with nothing grouped, ranked or placed; null otherwise.
const VColumn* OnlyFigureAt(const Road& road, const VTable& table, size_t at) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.top || choices.sort ||
      !choices.columns.empty() || choices.row_place || choices.compare ||
      !choices.share_of.empty() || !choices.chart.empty() || choices.having ||
      choices.output != "number" || !road.out.shortcut.empty() || road.out.wants_change ||
      road.out.wants_share || road.out.wants_trend) {
    return nullptr;
  }
  const Measure& measure = choices.measures.front();
  if (measure.agg != "sum" && measure.agg != "avg") return nullptr;
  bool named_there = false;
  for (const auto& [column, start] : road.measure_at) {
    named_there = named_there || (start == at && column == measure.column);
  }
  if (!named_there) return nullptr;
  const VColumn* figure = table.Column(measure.column);
  if (figure == nullptr || figure->kind != "number" || figure->hidden || figure->personal) {
    return nullptr;
  }
  return figure;
}

}  // namespace

void ReadFigureAtTimeEdge(Road& road, const VTable* table) {
  if (table == nullptr) return;
  static const RE2 kAsked(
      R"(^\s*what\s+(?:is|was|were|are)\s+(?:the|its|their|his|her)\s+)"
      R"((first|last|earliest|latest)\s+(?:(recorded|reported|listed|known)\s+)?([a-z]))");
  re2::StringPiece edge, participle, figure_start;
  if (!RE2::PartialMatch(road.lowered, kAsked, &edge, &participle, &figure_start)) return;
  const size_t edge_at = road.OffsetOf(edge);
  if (!road.Free(edge_at, edge_at + edge.size()) ||
      (!participle.empty() &&
       !road.Free(road.OffsetOf(participle), road.OffsetOf(participle) + participle.size()))) {
    return;
  }
  const VColumn* figure = OnlyFigureAt(road, *table, road.OffsetOf(figure_start));
  const VColumn* time = TimeColumn(*table);
  if (figure == nullptr || time == nullptr || time == figure || NumbersTheRows(*table, *figure) ||
      NumbersInTurn(*figure)) {
    return;
  }
  const bool earliest = edge == "first" || edge == "earliest";
  road.Take(edge_at, edge_at + edge.size());
  if (!participle.empty()) road.TakeIfFree(participle);
  road.out.group_at.clear();
  road.measure_at.clear();
  RankByTime(road, *figure, *time, earliest);
  road.out.hints.push_back(
      StrCat(figure->name, " is the one of the ", earliest ? "earliest " : "latest ", time->name));
}

}  // namespace ks::answer::internal
