// "Which state has the most ZIP codes": a column named right before the counted noun, after
// "most" or "fewest", is what is counted for each group, never a second grouping (which would
// rank each state and ZIP pair by its one row).
#include <string>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool EndsWithMostOrFewest(const Road& road, size_t at) {
  const std::string prefix = PrefixBefore(road, at);
  return prefix.ends_with(" most") || prefix.ends_with(" fewest") || prefix.ends_with(" least") ||
         prefix == "most" || prefix == "fewest" || prefix == "least";
}

// True when only spaces stand between the column's words and a row noun.
bool NounRightAfter(const Road& road, const Hit& column, const std::vector<Hit>& nouns) {
  for (const Hit& noun : nouns) {
    if (noun.a <= column.b) continue;
    const std::string_view gap = std::string_view(road.lowered).substr(column.b, noun.a - column.b);
    if (gap.find_first_not_of(' ') == std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

void ReadColumnCountedUnderMost(Road& road, const std::vector<Hit>& accepted,
                                const std::vector<Hit>& nouns) {
  Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.measures.front().column != "*" ||
      choices.measures.front().agg != "count" || choices.groupings.size() < 2 || !choices.top) {
    return;
  }
  for (const Hit& hit : accepted) {
    if (hit.term->kind != "column" || hit.term->col == nullptr) continue;
    const std::string& name = hit.term->col->name;
    const auto grouped = std::find_if(choices.groupings.begin(), choices.groupings.end(),
                                      [&](const Grouping& grouping) {
                                        return grouping.column == name && grouping.grain.empty();
                                      });
    if (grouped == choices.groupings.end() || !EndsWithMostOrFewest(road, hit.a) ||
        !NounRightAfter(road, hit, nouns)) {
      continue;
    }
    choices.groupings.erase(grouped);
    road.out.group_at.erase(name);
    choices.measures = {Measure{.column = name, .agg = "count_distinct", .from = "user"}};
    road.out.hints.push_back(StrCat("the different values of ", name, " are counted"));
    return;
  }
}

}  // namespace ks::answer::internal
