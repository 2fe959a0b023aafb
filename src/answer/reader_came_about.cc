// "Which was founded first, A or B", "which game came out earlier, A or B": of two rows named by
// their cells, the one whose year (or date) comes first. The ranking itself is
// ReadWhichOfTwoInTime; these steps let it read a verb that named the time column as a figure
// ("founded" of Founded), and take the words that only say the two things came about ("came out",
// "was released") and the noun of their kind ("which game"). A verb of anything else ("resigned")
// is left unread: the table's one time column may not say when that happened.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/reader_road.h"
#include "answer/reader_standings.h"

namespace ks::answer::internal {
namespace {

// The one filter of the reading when it keeps two values of one column.
const Filter* PairOnly(const Choices& choices) {
  if (choices.filters.size() != 1) return nullptr;
  const Filter& filter = choices.filters.front();
  if (filter.from != "user" || filter.op != "in" || filter.values.size() != 2) return nullptr;
  return &filter;
}

// True when the question says which of two came earlier or later, with "or" between them.
bool AsksEarlierOfTwo(const Road& road) {
  static const RE2 kWhich(R"(^\s*(?:which|who|what)\b)");
  static const RE2 kWay(
      R"(\b(?:first|earlier|earliest|sooner|last|later|latest|older|oldest|newer|newest)\b)");
  static const RE2 kOr(R"(\bor\b)");
  return RE2::PartialMatch(road.lowered, kWhich) && RE2::PartialMatch(road.lowered, kWay) &&
         RE2::PartialMatch(road.lowered, kOr);
}

// True when the reading ranks the two values of the pair's column by the time column alone.
bool RanksPairInTime(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const VColumn* time = TimeColumn(table);
  const Filter* pair = PairOnly(choices);
  return time != nullptr && pair != nullptr && choices.top && choices.top->n == 1 &&
         choices.measures.size() == 1 && choices.measures.front().column == time->name &&
         (choices.measures.front().agg == "min" || choices.measures.front().agg == "max") &&
         choices.groupings.size() == 1 && choices.groupings.front().column == pair->column;
}

}  // namespace

// True when the reading so far only groups by the time column, which a verb naming it read
// ("which route opened earlier, A or B" of Opened): the two are ranked by it, not grouped.
bool OnlyGroupsByTime(const Choices& choices, const VColumn& time) {
  return choices.measures.empty() && choices.groupings.size() == 1 &&
         choices.groupings.front().grain.empty() && choices.groupings.front().column == time.name &&
         !choices.top && choices.columns.empty();
}

void LetGoOfTimeAsFigure(Road& road, const VTable* table) {
  if (table == nullptr || !AsksEarlierOfTwo(road)) return;
  Choices& choices = road.out.choices;
  const VColumn* time = TimeColumn(*table);
  const Filter* pair = PairOnly(choices);
  if (time == nullptr || pair == nullptr || pair->column == time->name) return;
  if (OnlyGroupsByTime(choices, *time)) {
    choices.groupings.clear();
    return;
  }
  if (choices.measures.size() != 1 || choices.measures.front().column != time->name ||
      choices.measures.front().agg != "sum" || choices.top || !choices.columns.empty()) {
    return;
  }
  if (!choices.groupings.empty() &&
      (choices.groupings.size() > 1 || choices.groupings.front().column != pair->column)) {
    return;
  }
  choices.measures.clear();
  road.measure_at.clear();
}

void TakeWordsOfComingAbout(Road& road, const VTable* table) {
  if (table == nullptr || !RanksPairInTime(road, *table)) return;
  static const RE2 kOut(R"(\b(?:came|come|comes)\s+(out)\b)");
  static const RE2 kCameAbout(
      R"(\b(released|issued|published|built|completed|finished|)"
      R"(founded|established|opened|launched|introduced|made|premiered|aired|debuted|created|)"
      R"(formed|started|began|begun|held)\b)");
  TakeFreeMatches(road, kOut);
  TakeFreeMatches(road, kCameAbout);
  // "which game came out first": the noun after "which" names the kind of the two things.
  static const RE2 kKind(R"(^\s*(?:which|what)\s+([a-z]+)\b)");
  re2::StringPiece kind;
  if (RE2::PartialMatch(road.lowered, kKind, &kind)) {
    road.TakeIfFree(kind);
  }
}

}  // namespace ks::answer::internal
