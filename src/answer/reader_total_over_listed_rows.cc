// A total of the listed things themselves: "total budget of films" over a list that keeps one
// row per film adds up the budgets of the rows kept, rather than ranking each film by its own
// budget, as "the average budget of films" and "the total budget of all films" already read.
// Only where the things are named right after "of" or "for" and nothing asks for each of them.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadTotalOverListedRows(Road& road, const VTable* table) {
  static const RE2 kTotal(R"(\b(?:total|sum|combined)\b)");
  // "of the games" may point at the games one by one ("what were the total units of the games
  // in march"): only the bare plural is read as all of them.
  static const RE2 kOfThings(R"(\b(?:of|for)\s+(?:all\s+(?:the\s+)?)?$)");
  // Words that ask for each thing, or for one of them, on its own.
  static const RE2 kEach(
      R"(\b(?:each|every|per|by|individual|individually|respective|respectively|breakdown|)"
      R"(which|who|whose|what\s+(?:is|are|was|were)\s+the\s+\w+\s+with|list|show|rank|ranking|)"
      R"(top|the\s+most|the\s+least|highest|lowest|largest|smallest|biggest)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 1 || choices.top || choices.sort ||
      choices.compare || choices.measures.empty() || !RE2::PartialMatch(road.lowered, kTotal) ||
      RE2::PartialMatch(road.lowered, kEach)) {
    return;
  }
  if (!std::all_of(choices.measures.begin(), choices.measures.end(),
                   [](const Measure& measure) { return measure.agg == "sum"; })) {
    return;
  }
  const std::string column_name = choices.groupings.front().column;
  const VColumn* column = table->Column(column_name);
  const auto said = road.out.group_at.find(column_name);
  if (column == nullptr || said == road.out.group_at.end() || !EachOnItsOwnRow(*table, *column)) {
    return;
  }
  // The things said in the plural ("films") right after "of": the rows, not a breakdown.
  const size_t at = said->second;
  size_t end = at;
  while (end < road.lowered.size() && road.lowered[end] >= 'a' && road.lowered[end] <= 'z') ++end;
  const std::string_view word = std::string_view(road.lowered).substr(at, end - at);
  if (word.size() < 4 || !word.ends_with('s') ||
      !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kOfThings)) {
    return;
  }
  choices.groupings.clear();
  road.out.group_at.erase(said);
  choices.output = "number";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("“", road.question.substr(at, end - at), "” are the rows of ",
                                  table->ref, ", added up together"));
}

}  // namespace ks::answer::internal
