// "Which population has the highest death rate at ages 70-74", "the number of pumps whose use is
// heating": a column the question keeps to one value may also have been read as a grouping, by
// its name said beside the value. Grouped by, it makes one group of that value, which the
// ranking then shows in place of the groups asked. It is let go of where other groups are asked
// beside it, or where only the rows are counted; where it alone is grouped by and a figure is
// ranked, the value may be what is asked ("who was X's coach") and the reading stays unsure.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one value a user's filter keeps `column` to, as text; empty when none keeps it to one.
std::string OneValueKept(const Choices& choices, const std::string& column) {
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
        !EqualFold(filter.column, column)) {
      continue;
    }
    const nlohmann::json& value = filter.values.front();
    return value.is_string() ? value.get<std::string>() : value.dump();
  }
  return "";
}

// True when the value is said right after a word that bounds it ("less than 5th", "over 10"):
// the filter that keeps it equal reads the bound wrongly, and no group should hide that.
bool SaidAsBound(const Road& road, const std::string& value) {
  static const RE2 kBound(
      R"(\b(?:than|under|over|below|above|beyond|least|most|before|after|within|to|till|until)\s+(?:the\s+)?$)");
  const std::string said = Lower(value);
  if (said.empty()) return false;
  for (size_t at = road.lowered.find(said); at != std::string::npos;
       at = road.lowered.find(said, at + 1)) {
    const std::string_view before = std::string_view(road.lowered).substr(0, at);
    if (RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kBound)) return true;
  }
  return false;
}

// True when every figure is one the groups asked can be ranked by as read: no place, whose
// best is its smallest ("the best position"), and no total of figures that stand alone.
bool FiguresRankAsRead(const Road& road, const Choices& choices, const VTable& table) {
  static const RE2 kPlaceWay(R"(\b(best|worst|better|worse)\b)");
  if (RE2::PartialMatch(road.lowered, kPlaceWay)) return false;
  return std::all_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& m) {
    if (m.column == "*") return true;
    const VColumn* column = table.Column(m.column);
    if (column == nullptr || NamedForPlaces(column->name)) return false;
    return m.agg != "sum" || FiguresAddUp(*column);
  });
}

bool CountsRowsOnly(const Choices& choices) {
  return !choices.measures.empty() &&
         std::all_of(choices.measures.begin(), choices.measures.end(), [](const Measure& measure) {
           return measure.agg == "count" && measure.column == "*" && measure.per.empty() &&
                  measure.over.empty();
         });
}

// True when the things counted are named by the kept column itself ("how many of the cities
// are York" over a column city): the count asks how many different cities are York, not how
// many rows are.
bool CountedNounNamesColumn(const Road& road, const std::string& column) {
  static const RE2 kCounted(R"(\b(?:how\s+many|number\s+of)\s+(?:(?:of\s+)?the\s+)?([a-z]+))");
  const std::string words = StrCat(" ", Lower(Words(column)), " ");
  re2::StringPiece rest(road.lowered);
  std::string noun;
  while (RE2::FindAndConsume(&rest, kCounted, &noun)) {
    if (Contains(words, StrCat(" ", Singular(noun), " "))) return true;
  }
  return false;
}

// True when the question negates: the filters read so far may still be turned about ("which
// department is not in York"), and a value kept out is no one group.
bool Negates(const Road& road) {
  static const RE2 kNegation(
      R"(\b(?:not|no|never|none|neither|nor|without|except|besides|excluding|other\s+than)\b|n't\b)");
  return RE2::PartialMatch(road.lowered, kNegation);
}

}  // namespace

void DropGroupingsKeptToOneValue(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || choices.groupings.empty() || choices.filters.empty() || choices.sort ||
      choices.compare || choices.having || choices.row_place || !choices.share_of.empty()) {
    return;
  }
  std::vector<std::string> kept;  // grouped columns kept to one value, as they are grouped
  for (const Grouping& grouping : choices.groupings) {
    if (!grouping.grain.empty()) continue;
    const std::string value = OneValueKept(choices, grouping.column);
    if (value.empty()) continue;
    if (SaidAsBound(road, value)) return;
    kept.push_back(grouping.column);
  }
  if (kept.empty() || Negates(road)) return;
  const bool others_asked =
      kept.size() < choices.groupings.size() && FiguresRankAsRead(road, choices, *table);
  // Alone, the kept column is let go of only for a count of rows asked as a count: a ranking by
  // a figure over it may be asking for that very value.
  const bool count_asked = kept.size() == choices.groupings.size() && !choices.top &&
                           CountsRowsOnly(choices) && AsksForCount(road) &&
                           std::none_of(kept.begin(), kept.end(), [&](const std::string& column) {
                             return CountedNounNamesColumn(road, column);
                           });
  if (!others_asked && !count_asked) return;
  for (const std::string& column : kept) {
    std::erase_if(choices.groupings,
                  [&](const Grouping& grouping) { return grouping.column == column; });
    out.group_at.erase(column);
    out.hints.push_back(StrCat(column, " is kept to one value, so it is not grouped by"));
  }
  if (choices.groupings.empty() && choices.output == "ranking") choices.output = "number";
}

}  // namespace ks::answer::internal
