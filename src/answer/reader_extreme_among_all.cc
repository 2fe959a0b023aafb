// "the lowest longitude among all ZIP codes", "the highest rate across all states": the extreme
// of one figure over every row, said with "all" or "every", is no ranking of the things named.
// Only where that can mean nothing else: the things are the rows themselves (a column with a
// different value on each row) or the figure never adds up, so no total of theirs is asked.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// True when every row holds its own value of `column`.
bool OneValueEachRow(const VTable& table, const VColumn& column) {
  return table.rows > 1 && column.distinct == table.rows;
}

// True when the reading so far is one figure, added up or averaged by default, grouped by one
// column and nothing more.
bool OneFigureByOneColumn(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (choices.measures.size() != 1 || choices.groupings.size() != 1) return false;
  const Measure& measure = choices.measures.front();
  const bool extreme = measure.agg == "min" || measure.agg == "max";
  return (measure.agg == "sum" || measure.agg == "avg" || extreme) && measure.measure_id == 0 &&
         choices.groupings.front().grain.empty() && !choices.top && !choices.sort &&
         !choices.compare && choices.share_of.empty() && out.shortcut.empty() && !out.wants_share &&
         !out.wants_trend && !out.wants_change;
}

// True when `from` is at or before `to` and every word between was read already ("bond" in
// "among all bond funds", a value that keeps some of the rows).
bool OnlyReadWordsBetween(const Road& road, size_t from, size_t to) {
  if (from > to) return false;
  for (size_t at = from; at < to; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return false;
  }
  return true;
}

}  // namespace

void ReadExtremeAmongAll(Road& road, const VTable* table) {
  static const RE2 kExtremeWord(
      R"(\b(?:highest|largest|biggest|greatest|maximum|lowest|smallest|minimum|northernmost|southernmost|easternmost|westernmost)\b)");
  // A word that says how the figure is put together asks for the groups' figures.
  static const RE2 kAggregation(
      R"(\b(?:average|averages|avg|mean|total|totals|sum|median|combined|overall|typical|typically)\b)");
  static const RE2 kAmongAll(
      R"(\b((?:of|for|among|from|across|over)\s+(?:all|every)\s+(?:of\s+)?(?:the\s+)?)\w)");
  if (table == nullptr || !OneFigureByOneColumn(road) ||
      !RE2::PartialMatch(road.lowered, kExtremeWord) ||
      RE2::PartialMatch(road.lowered, kAggregation)) {
    return;
  }
  Parsed& out = road.out;
  Choices& choices = out.choices;
  re2::StringPiece phrase;
  if (!RE2::PartialMatch(road.lowered, kAmongAll, &phrase)) return;
  const size_t start = road.OffsetOf(phrase);
  const size_t noun_at = start + phrase.size();
  const std::string grouped = choices.groupings.front().column;
  const auto mentioned = out.group_at.find(grouped);
  const VColumn* column = table->Column(grouped);
  const VColumn* figure = table->Column(choices.measures.front().column);
  if (mentioned == out.group_at.end() || !OnlyReadWordsBetween(road, noun_at, mentioned->second) ||
      column == nullptr || figure == nullptr || figure->kind != "number" ||
      !road.Free(start, noun_at)) {
    return;
  }
  // The extreme of the groups' extremes is the rows' own, whatever the groups.
  Measure& measure = choices.measures.front();
  const bool extreme_read = measure.agg == "min" || measure.agg == "max";
  if (!extreme_read && !OneValueEachRow(*table, *column) && FiguresAddUp(*figure)) return;
  road.Take(start, noun_at);
  out.group_at.erase(mentioned);
  choices.groupings.clear();
  // With nothing grouped, the figure is read as one column said alone is; its extreme follows.
  if (!extreme_read) measure.agg = "sum";
  choices.output = "number";
  choices.output_from = "user";
  out.wants_rank = false;
  const std::string_view said =
      TrimSpace(std::string_view(road.question).substr(start, noun_at - start));
  out.hints.push_back(
      StrCat("“", said, "” takes the figure over every row, not a ranking of ", column->name));
}

}  // namespace ks::answer::internal
