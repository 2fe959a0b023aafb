// "In us-east1, how many priced machine types have 64 or more vCPUs?": a word between "how
// many" and a column that another step read as a condition ("priced" keeps the rows with a
// price) leaves the column as it would be right after "how many": its different values are
// counted. Grouping by it would answer a count for each machine type, which no one asked.
#include "answer/reader_how_many_qualified.h"

#include <re2/re2.h>

#include <algorithm>
#include <string_view>

#include "base/strings.h"

namespace ks::answer::internal {

void CountColumnAfterQualifiedHowMany(Road& road, const VTable* table) {
  static const RE2 kHowMany(R"((?:^|,)\s*(how\s+many)\s+)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 1 || choices.measures.size() != 1 ||
      choices.top || choices.having || !choices.share_of.empty() || road.out.wants_share) {
    return;
  }
  const Measure& measure = choices.measures.front();
  const Grouping& grouping = choices.groupings.front();
  const VColumn* column = table->Column(grouping.column);
  const auto said = road.out.group_at.find(grouping.column);
  if (measure.column != "*" || measure.agg != "count" || !grouping.grain.empty() ||
      column == nullptr || column->kind != "text" || column->personal ||
      said == road.out.group_at.end()) {
    return;
  }
  re2::StringPiece how_many;
  if (!RE2::PartialMatch(road.lowered, kHowMany, &how_many)) return;
  const size_t from = road.OffsetOf(how_many) + how_many.size();
  // A word naming the rows ("car" of "car models" over a file of cars) is no condition: the
  // rows may then be what is counted.
  const bool rows_named = std::any_of(
      road.row_nouns.begin(), road.row_nouns.end(),
      [&](const auto& noun) { return noun.first < said->second && noun.second > from; });
  if (said->second <= from || rows_named || choices.filters.empty()) return;
  // Every word between was read, and at least one: a free word may say something else.
  bool qualified = false;
  for (size_t at = from; at < said->second; ++at) {
    if (road.lowered[at] == ' ') continue;
    if (road.Free(at, at + 1)) return;
    qualified = true;
  }
  if (!qualified) return;
  choices.measures = {Measure{.column = column->name, .agg = "count_distinct", .from = "user"}};
  choices.groupings.clear();
  road.out.group_at.erase(said);
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.out.hints.push_back(StrCat("the different values of ", column->name, " are counted"));
}

}  // namespace ks::answer::internal
