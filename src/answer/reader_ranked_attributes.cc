// A thing ranked by a figure that stands alone: "which hero has the highest move speed" over a
// list where a name may stand on several rows asks for the one whose speed is highest, not for
// the name whose speeds add up to the most. Over a column that names the rows, a figure whose
// totals mean nothing (a speed, a rating, a score, an age) ranks by its largest value, or its
// smallest for the bottom; unless the question says it is a total. A place counted from the top
// (a rank, a chart position) stands highest at its smallest: "the highest chart position" is the
// best one, and a word of quantity ("the most position") says nothing sure of it.
#include <re2/re2.h>

#include <string>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True for a visible text column headed as the rows' name or title ("name", "card_name").
bool NamesTheRows(const VColumn& column) {
  if (column.kind != "text" || column.hidden) return false;
  const std::string words = Words(column.name);
  return words == "name" || words == "title" || words.ends_with(" name") ||
         words.ends_with(" title");
}

// Ranks the rows by their best (or worst) place, the smaller standing higher, as the one rank
// word says; a word of quantity ("most", "largest") or several rank words leave the place unread.
void RankByBestPlace(Road& road, const VColumn& names, const VColumn& place) {
  const std::string said = OnlyRankWord(road.lowered);
  const bool best = said == "highest" || said == "best" || said == "top";
  if (!best && said != "lowest" && said != "worst") return;
  Choices& choices = road.out.choices;
  choices.measures.front().agg = best ? "min" : "max";
  choices.top->asc = best;
  road.out.rank_asc = best;
  road.out.hints.push_back(StrCat("each ", names.name, " is ranked by its ",
                                  best ? "best " : "worst ", place.name,
                                  ", the smaller standing higher"));
}

}  // namespace

void ReadRankedAttributes(Road& road, const VTable* table) {
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  if (!choices.top || choices.output != "ranking" || choices.groupings.size() != 1 ||
      !choices.groupings.front().grain.empty() || choices.measures.size() != 1 || choices.compare ||
      !choices.share_of.empty() || road.out.wants_share) {
    return;
  }
  Measure& measure = choices.measures.front();
  if (measure.agg != "sum" || measure.measure_id != 0 || !measure.per.empty() ||
      !measure.over.empty()) {
    return;
  }
  const VColumn* figure = table->Column(measure.column);
  const VColumn* names = table->Column(choices.groupings.front().column);
  if (figure == nullptr || figure->kind != "number" || FiguresAddUp(*figure) || names == nullptr ||
      !NamesTheRows(*names)) {
    return;
  }
  static const RE2 kTotal(
      R"(\b(?:total|totals|sum|combined|altogether|together|cumulative|in\s+all)\b)");
  if (RE2::PartialMatch(road.lowered, kTotal)) return;
  if (CountsPlaces(*figure)) {
    RankByBestPlace(road, *names, *figure);
    return;
  }
  measure.agg = choices.top->asc ? "min" : "max";
  road.out.hints.push_back(StrCat("each ", names->name, " is ranked by its ",
                                  choices.top->asc ? "smallest " : "largest ", figure->name));
}

}  // namespace ks::answer::internal
