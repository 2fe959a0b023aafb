// Quantifiers before a column: "the total population of all states" and "the average population
// of cities" (one figure over every value of the column named, not one per value) and "how many
// states had no hurricanes", "players without any goals" (the rows whose figure is zero).
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadTotalOfAll(Road& road) {
  static const RE2 kTotal(R"(\b(?:total|sum|combined|altogether|overall|entire)\b)");
  static const RE2 kAll(R"(\b(?:of|for|across|in|over|from)\s+all\s+(?:the\s+|of\s+the\s+)?()\w)");
  Choices& choices = road.out.choices;
  const std::vector<Measure>& measures = choices.measures;
  const auto all_aggs = [&measures](std::string_view a, std::string_view b) {
    return !measures.empty() &&
           std::all_of(measures.begin(), measures.end(),
                       [&](const Measure& m) { return m.agg == a || m.agg == b; });
  };
  const bool sums = all_aggs("sum", "count");
  // "the average rate across all states" is one average over every row, total word or none.
  const bool averages = all_aggs("avg", "median");
  if ((!sums && !averages) || choices.groupings.size() != 1 ||
      !choices.groupings.front().grain.empty() || choices.top || choices.sort ||
      road.out.wants_rank || road.out.wants_share || road.out.wants_trend ||
      (sums && !RE2::PartialMatch(road.lowered, kTotal))) {
    return;
  }
  // An average is read so only after "across", "over all" or "for all", and not where the
  // question asks for the groups shown one by one ("show the average price for all regions").
  static const RE2 kAverageAll(
      R"(\b(?:(?:for|across|over)\s+all|across)\s+(?:the\s+|of\s+the\s+)?()\w)");
  static const RE2 kOneByOne(R"(\b(?:show|list|display|chart|plot|compare|each|every|per|by)\b)");
  if (averages && RE2::PartialMatch(road.lowered, kOneByOne)) return;
  // "the average population of cities in Canada": the things said in the plural after "of" are
  // the rows averaged over, not groups to average one by one.
  // A total of the things a place adjective picks ("of the German cities") is one figure too.
  static const RE2 kAverageOfThings(R"(\bof\s+(?:the\s+)?()[a-z]+(?:\s+[a-z]+){0,2}s\b)");
  re2::StringPiece noun;
  const bool all_said = RE2::PartialMatch(road.lowered, averages ? kAverageAll : kAll, &noun);
  if (!all_said && !RE2::PartialMatch(road.lowered, kAverageOfThings, &noun)) return;
  const size_t at = PastPlaceAdjective(road, road.OffsetOf(noun));
  if (!all_said && !averages && at == road.OffsetOf(noun)) return;
  // The word after "all" or "of" must be the column grouped by, read as a term.
  if (road.Free(at, at + 1)) return;
  const auto mentioned = road.out.group_at.find(choices.groupings.front().column);
  if ((!all_said && mentioned == road.out.group_at.end()) ||
      (mentioned != road.out.group_at.end() && mentioned->second != at)) {
    return;
  }
  road.out.group_at.erase(choices.groupings.front().column);
  choices.groupings.clear();
  choices.output = "number";
  choices.output_from = "user";
}

void ReadNoneOf(Road& road, const VTable* table) {
  static const RE2 kNo(R"(\b(no|zero|without(?:\s+any)?)\s+()\w)");
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  // Only a count of the rows that have none ("how many states had no hurricanes") is sure.
  const auto counts = [](const Measure& m) {
    return m.agg == "count" || m.agg == "count_distinct";
  };
  if (std::none_of(choices.measures.begin(), choices.measures.end(), counts)) return;
  // "without" may have turned a value after it round already ("teams without titles from
  // Spain" keeping the teams not from Spain), leaving the word free: beside a negated value
  // it is not read again.
  const bool value_negated =
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [](const Filter& filter) { return filter.op == "!=" || filter.op == "not_in"; });
  re2::StringPiece rest(road.lowered), word, figure;
  while (RE2::FindAndConsume(&rest, kNo, &word, &figure)) {
    const size_t word_at = road.OffsetOf(word);
    const size_t at = road.OffsetOf(figure);
    if (!road.Free(word_at, word_at + word.size()) ||
        (word.starts_with("without") && value_negated)) {
      continue;
    }
    // The figure right after "no", read as a measure to add up or as a grouping.
    const VColumn* column = nullptr;
    const auto named = std::find_if(road.measure_at.begin(), road.measure_at.end(),
                                    [&](const auto& entry) { return entry.second == at; });
    if (named != road.measure_at.end()) {
      const auto measure =
          std::find_if(choices.measures.begin(), choices.measures.end(), [&](const Measure& m) {
            return m.column == named->first && m.agg == "sum" && m.measure_id == 0;
          });
      column = table->Column(named->first);
      if (column == nullptr || column->kind != "number" || measure == choices.measures.end()) {
        continue;
      }
      if (EmptyCellMayBeUnknown(*table, *column)) return;
      choices.measures.erase(measure);
      road.measure_at.erase(named);
    } else {
      const auto grouping =
          std::find_if(choices.groupings.begin(), choices.groupings.end(), [&](const Grouping& g) {
            const VColumn* grouped = table->Column(g.column);
            return g.grain.empty() && grouped != nullptr && grouped->kind == "number" &&
                   road.lowered.compare(at, Words(grouped->name).size(), Words(grouped->name)) == 0;
          });
      if (grouping == choices.groupings.end()) continue;
      column = table->Column(grouping->column);
      if (EmptyCellMayBeUnknown(*table, *column)) return;
      road.out.group_at.erase(grouping->column);
      choices.groupings.erase(grouping);
    }
    road.Take(word_at, word_at + word.size());
    // "no wages recorded" keeps the rows with no figure at all, not those with a figure of 0.
    static const RE2 kUnrecorded(
        R"(^\s*(recorded|given|listed|reported|entered|known|available|shown)\b)");
    re2::StringPiece unrecorded;
    const size_t after = at + Words(column->name).size();
    if (after <= road.lowered.size() &&
        RE2::PartialMatch(re2::StringPiece(road.lowered).substr(after), kUnrecorded, &unrecorded) &&
        road.Free(unrecorded)) {
      road.Take(unrecorded);
      choices.filters.push_back(Filter{.column = column->name, .op = "is_null", .from = "user"});
      road.out.hints.push_back(StrCat("“", road.question.substr(word_at, word.size()), " ",
                                      column->name, "” keeps the rows that have no ",
                                      column->name));
      return;
    }
    if (EmptyForNone(*table, *column)) {
      choices.filters.push_back(Filter{.column = column->name, .op = "is_null", .from = "user"});
      road.out.hints.push_back(StrCat("“", road.question.substr(word_at, word.size()), " ",
                                      column->name, "” keeps the rows whose ", column->name,
                                      " is empty, as none is written there"));
      return;
    }
    choices.filters.push_back(
        Filter{.column = column->name, .op = "=", .values = {0}, .from = "user"});
    road.out.hints.push_back(StrCat("“", road.question.substr(word_at, word.size()), " ",
                                    column->name, "” keeps the rows whose ", column->name,
                                    " is 0"));
    return;
  }
}

}  // namespace ks::answer::internal
