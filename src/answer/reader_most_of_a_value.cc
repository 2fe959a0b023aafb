// "Which year had the most public holidays", "which country has the fewest transfer workdays":
// the rank word stands right before a value that sorts the rows into kinds, and no figure is
// named. The groups are ranked by how many rows of that kind they hold.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

namespace {

// True when the value's own column is kept to that value: the hit was read as its filter.
bool ReadAsFilter(const Choices& choices, const Hit& hit) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.op == "=" && EqualFold(filter.column, hit.term->col->name);
  });
}

}  // namespace

void ReadMostOfAValue(Road& road, const VTable* table, const std::vector<Hit>& values) {
  static const RE2 kRankBefore(
      R"((?:^|\s)(?:the\s+)?(most|fewest|least|(?:highest|largest|greatest|lowest|smallest)\s+number\s+of)\s+$)");
  Choices& choices = road.out.choices;
  if (table == nullptr || !road.out.wants_rank || !choices.measures.empty() ||
      choices.groupings.size() != 1) {
    return;
  }
  for (const Hit& hit : values) {
    if (hit.term == nullptr || hit.term->col == nullptr || hit.term->col->kind != "text" ||
        !ReadAsFilter(choices, hit)) {
      continue;
    }
    const re2::StringPiece before(road.lowered.data(), hit.a);
    re2::StringPiece rank;
    if (!RE2::PartialMatch(before, kRankBefore, &rank)) continue;
    const size_t rank_at = road.OffsetOf(rank);
    if (!road.Free(rank_at, rank_at + rank.size())) continue;
    road.Take(rank_at, rank_at + rank.size());
    const std::string_view said = road.question.substr(hit.a, hit.b - hit.a);
    // A row of a table of counts stands for as many of its kind as its count: "the most
    // teachers" adds up the counts of the teachers' rows.
    if (const VColumn* count = CountColumn(*table)) {
      choices.measures = {Measure{.column = count->name, .agg = "sum", .from = "user"}};
      road.out.hints.push_back(
          StrCat("the ", count->name, " of the rows of “", said, "” is added up in each group"));
      return;
    }
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
    road.out.hints.push_back(StrCat("the rows of “", said, "” are counted in each group"));
    return;
  }
}

}  // namespace ks::answer::internal
