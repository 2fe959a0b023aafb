// "Which state has the most customers", "which customer has the fewest orders": the plural said
// right after "most", "fewest" or "least" names the things counted for each group, either a text
// column ("customers" over Customer Name) read as a second grouping, or the things an id column
// numbers ("orders" over Order ID). Each group is ranked by how many different ones it has; a
// group by both columns would rank pairs that stand on a row or two each.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/text_number_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool PluralNoun(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss");
}

void CountDifferent(Road& road, const VTable& table, const VColumn& column, size_t said_at,
                    size_t start, size_t end) {
  Choices& choices = road.out.choices;
  choices.measures = {Measure{.column = column.name, .agg = "count_distinct", .from = "user"}};
  // "different" before the noun says what a count of the different values does.
  road.Take(said_at, end);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” are the different values of ", column.name, ", counted"));
  TakeEventVerbBeforeMost(road, table, said_at);
}

}  // namespace

void ReadMostOfThings(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.top || !choices.measures.empty() || choices.groupings.empty() ||
      choices.groupings.size() > 2) {
    return;
  }
  static const RE2 kMost(
      R"(\b(?:most|fewest|least)\s+((?:(?:different|distinct|unique|separate)\s+)?)([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), different, noun, again;
  if (!RE2::FindAndConsume(&rest, kMost, &different, &noun)) return;
  // Said twice, which of them is counted is not sure.
  if (RE2::FindAndConsume(&rest, kMost, &again, &again)) return;
  const size_t start = road.OffsetOf(noun);
  const size_t said_at = different.empty() || !road.Free(road.OffsetOf(different), start)
                             ? start
                             : road.OffsetOf(different);
  const std::string_view word(noun.data(), noun.size());
  if (!PluralNoun(word)) return;
  if (choices.groupings.size() == 2) {
    // The plural was read as a column: the grouping it made is what each group has.
    const auto counted = std::find_if(accepted.begin(), accepted.end(), [&](const Hit& hit) {
      return hit.term->kind == "column" && hit.term->col != nullptr && hit.a == start &&
             hit.b >= start + word.size() && hit.term->col->kind == "text";
    });
    // Figures kept as text ("12 pts") are added up, not counted.
    if (counted == accepted.end() || TextNumberUnit(counted->term->col->samples)) return;
    const std::string& name = counted->term->col->name;
    const auto grouped = std::find_if(choices.groupings.begin(), choices.groupings.end(),
                                      [&](const Grouping& grouping) {
                                        return grouping.column == name && grouping.grain.empty();
                                      });
    if (grouped == choices.groupings.end()) return;
    const size_t end = counted->b;
    choices.groupings.erase(grouped);
    road.out.group_at.erase(name);
    CountDifferent(road, *table, *counted->term->col, said_at, start, end);
    return;
  }
  if (!road.Free(start, start + word.size())) return;
  const VColumn* ids = IdColumnOfThing(*table, word);
  if (ids == nullptr || ids->name == choices.groupings.front().column) return;
  CountDifferent(road, *table, *ids, said_at, start, start + word.size());
}

}  // namespace ks::answer::internal
