// "Which province had the lowest percentage of catholics" over a column Catholic: the share word
// said right beside a figure ("percentage of catholics", "catholic percentage") names the figure
// itself, not a part of its total, where the column's name or format says it holds percentages
// ("pct_urban", "rate"), or where groups of one row each are ranked by it: a group's share of
// the total stands in the same order as its own cell, and the cell is what the table holds. The
// figure is then read as it stands (averaged where a group holds several rows), and the
// superlative said ranks it as any other figure; a share shown largest first would lose it.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <utility>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the column's name or format says it holds percentages ("pct_urban", "rate").
bool NamedAsPercents(const VColumn& column) {
  return column.kind == "number" && column.ColumnFormat().format == "percent";
}

// True when the reading ranks groups of one row each by the figure ("which province had the
// lowest ..."): each group's share of the total stands in the same order as its own cell, so
// the cell is the figure whether or not it is a percentage already.
bool RanksOneRowGroups(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (!road.out.wants_rank || choices.groupings.size() != 1 ||
      !choices.groupings.front().grain.empty() || !choices.filters.empty() || choices.period) {
    return false;
  }
  const VColumn* grouped = table.Column(choices.groupings.front().column);
  return grouped != nullptr && grouped->kind == "text" && OneRowPerValue(table, *grouped);
}

// The bytes of the share word said right beside the figure, with its "of": "percentage of (the)"
// before it, or "percentage" right after it; nullopt when none is.
std::optional<std::pair<size_t, size_t>> ShareWordBeside(const Road& road,
                                                         const Road::Figure& figure) {
  static const RE2 kBefore(
      R"(((?:\bpercentage|\bpercent|\bper\s+cent|\bproportion|\bshare|\bfraction|%)\s+of\s+)"
      R"((?:the\s+)?)$)");
  static const RE2 kAfter(R"(^(\s+(?:percentage|percent|per\s+cent|proportion|share|%)))"
                          R"((?:\s|$|[?.,!]))");
  const std::string_view lowered = road.lowered;
  re2::StringPiece said;
  if (RE2::PartialMatch(re2::StringPiece(lowered.data(), figure.start), kBefore, &said)) {
    const size_t start = road.OffsetOf(said);
    return std::pair{start, figure.start};
  }
  if (RE2::PartialMatch(re2::StringPiece(lowered.data() + figure.end, lowered.size() - figure.end),
                        kAfter, &said)) {
    const size_t start = road.OffsetOf(said);
    return std::pair{start, start + said.size()};
  }
  return std::nullopt;
}

}  // namespace

void ReadFigureHeldAsPercent(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !out.wants_share || !choices.share_of.empty() ||
      choices.measures.size() != 1 || choices.compare) {
    return;
  }
  Measure& measure = choices.measures.front();
  if (measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty() ||
      (measure.agg != "sum" && measure.agg != "avg")) {
    return;
  }
  const VColumn* figure = table->Column(measure.column);
  if (figure == nullptr || figure->kind != "number") return;
  const bool one_row_groups = RanksOneRowGroups(road, *table);
  if (!one_row_groups && !NamedAsPercents(*figure)) return;
  std::optional<std::pair<size_t, size_t>> share;
  for (const Road::Figure& said : road.figures) {
    if (!EqualFold(said.column, measure.column)) continue;
    const auto beside = ShareWordBeside(road, said);
    // Said twice with a share word each time is still the one figure.
    if (beside && !share) share = beside;
  }
  if (!share || !road.Free(share->first, share->second)) return;
  road.Take(share->first, share->second);
  out.wants_share = false;
  // Percentages of several rows make no total; their mean is the group's figure. Of one row,
  // the figure read is that row's cell.
  if (!one_row_groups) measure.agg = "avg";
  out.hints.push_back(StrCat(measure.column, " holds percentages already: it is the figure"));
}

}  // namespace ks::answer::internal
