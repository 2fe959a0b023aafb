// "What percentage of all ZIP codes are in California?", "Does Ohio or Illinois have more ZIP
// codes?": over a column that holds a different value on every row (a key), the values named
// are counted, never grouped by; a group of one row each says nothing. The share is of the rows
// a condition keeps, and two values set against each other are ranked by that count. Likewise
// "the median number of cases per country" over one row per country is the median of the rows.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Every row holds its own value of a key; a small table says too little to tell, unless two
// named values are set against each other: then each one's rows are counted whatever the key,
// and a handful of rows is enough ("which party had more candidates, Labour or Greens" over a
// dozen candidates).
constexpr int64_t kFewestKeyRows = 20;
constexpr int64_t kFewestPairedKeyRows = 4;

bool KeyColumn(const VTable& table, const VColumn& column, int64_t fewest_rows = kFewestKeyRows) {
  return table.rows >= fewest_rows && HoldsOneValueARow(table, column) && !column.personal &&
         column.filled == table.rows;
}

// The one grouping besides a grouping by the filter's own column, which "which party had more
// candidates" also names; null when there is no such one.
const Grouping* GroupingBesidesFilter(const Choices& choices) {
  const std::vector<Grouping>& groupings = choices.groupings;
  if (groupings.size() == 1) return &groupings.front();
  if (groupings.size() != 2 || choices.filters.size() != 1) return nullptr;
  const std::string& named = choices.filters.front().column;
  if (groupings[0].column == named && groupings[0].grain.empty()) return &groupings[1];
  if (groupings[1].column == named && groupings[1].grain.empty()) return &groupings[0];
  return nullptr;
}

}  // namespace

bool HoldsOneValueARow(const VTable& table, const VColumn& column) {
  return column.kind == "text" && table.rows > 0 && column.distinct == table.rows;
}

void CountKeyColumnNamed(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  const Grouping* grouping = GroupingBesidesFilter(choices);
  if (table == nullptr || grouping == nullptr || choices.top || choices.sort || choices.having ||
      choices.filters.size() != 1 || !choices.share_of.empty() || GroupedByWord(road)) {
    return;
  }
  const bool rows_counted = RowsCountedOnly(choices);
  if (!choices.measures.empty() && !rows_counted) return;
  const VColumn* key = table->Column(grouping->column);
  const Filter& filter = choices.filters.front();
  if (key == nullptr || !grouping->grain.empty() || filter.column == key->name) return;
  // The word of which way the two are ranked; a question that says both ("more or less") leaves
  // it open.
  static const RE2 kMore(R"(\b(more|most)\b)");
  static const RE2 kFewer(R"(\b(fewer|fewest|less|least)\b)");
  re2::StringPiece more, fewer_word;
  const bool more_said = RE2::PartialMatch(road.lowered, kMore, &more);
  const bool fewer = RE2::PartialMatch(road.lowered, kFewer, &fewer_word);
  const bool share = out.wants_share && filter.op == "=" && filter.values.size() == 1 &&
                     choices.groupings.size() == 1 && KeyColumn(*table, *key);
  const bool two = filter.op == "in" && filter.values.size() == 2 && more_said != fewer &&
                   KeyColumn(*table, *key, kFewestPairedKeyRows);
  if (!share && !two) return;
  choices.measures = {Measure{.column = key->name, .agg = "count_distinct", .from = "user"}};
  out.group_at.erase(key->name);
  out.group_at.erase(filter.column);
  choices.groupings.clear();
  if (share) {
    choices.share_of = {filter};
    choices.filters.clear();
    choices.output = "share";
  } else {
    // "Which party had fewer candidates, Labour or Greens" asks for the one with the fewer.
    road.TakeIfFree(fewer ? fewer_word : more);
    choices.groupings.push_back(Grouping{.column = filter.column, .from = "user"});
    choices.top = Top{.n = 1, .asc = fewer, .from = "user"};
    out.rank_asc = fewer;
    choices.output = "ranking";
  }
  choices.output_from = "user";
  out.hints.push_back(StrCat("the different values of ", key->name, " are counted"));
}

void AverageOverKeyRows(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || choices.groupings.size() != 1 || choices.measures.empty() ||
      choices.top || choices.sort || choices.having || choices.compare) {
    return;
  }
  const Grouping& grouping = choices.groupings.front();
  const VColumn* key = table->Column(grouping.column);
  const auto said = out.group_at.find(grouping.column);
  if (key == nullptr || !grouping.grain.empty() || !KeyColumn(*table, *key) ||
      said == out.group_at.end()) {
    return;
  }
  const bool averaged = std::all_of(
      choices.measures.begin(), choices.measures.end(),
      [](const Measure& measure) { return measure.agg == "avg" || measure.agg == "median"; });
  const std::string before = PrefixBefore(road, said->second);
  if (!averaged || !(before.ends_with("per") || before.ends_with("across"))) return;
  out.group_at.erase(said);
  choices.groupings.clear();
  choices.output = "number";
  choices.output_from = "user";
  out.wants_rank = false;
  out.hints.push_back(
      StrCat("each ", key->name, " stands on one row: the figure is over the rows"));
}

}  // namespace ks::answer::internal
