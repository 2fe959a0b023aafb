// A number of medals said of the nations counted or asked for over a medal table: "how many
// nations won only one medal", "how many countries have more than 2 medals", "how many nations
// won no medals", "how many nations did not win a gold medal", "which country won only one
// medal".
// Each row of a medal table is one nation with its medals counted in Gold, Silver, Bronze and
// Total, so the number is a condition on each row's Total, never a count of rows per nation
// (which is one for every nation); none of a kind ("never won a silver medal") keeps the rows
// whose column of that kind is 0. A number of a kind ("one gold medal") is read by the
// conditions on that column instead, and only a plain count of the rows, or of the different
// values of a column that names each row, takes the condition; anything else read beside it
// leaves the question as it was.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/number_words.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The comparison said before the number; "=" when none or "only", "just", "exactly".
std::string ComparisonSaid(std::string_view words) {
  if (words.starts_with("no more") || words == "at most") return "<=";
  if (words.starts_with("no fewer") || words.starts_with("no less") || words == "at least") {
    return ">=";
  }
  if (words.starts_with("more") || words == "over" || words == "above") return ">";
  if (words.starts_with("fewer") || words.starts_with("less") || words == "under" ||
      words == "below") {
    return "<";
  }
  return "=";
}

// The count said as digits, a number word, "a single" or "no"; none for anything else.
std::optional<int> MedalsSaid(std::string_view said) {
  if (said == "no" || said == "zero") return 0;
  if (said == "a single" || said == "one single") return 1;
  int value = 0;
  if (absl::SimpleAtoi(std::string(said), &value) && value >= 0) return value;
  return CardinalWordValue(said);
}

// True when the reading so far counts the rows, or the different values of a column that holds
// each on its own row: the condition then says which of them are counted. Over a table of
// athletes and their nations a nation's medals are spread over its rows, which no condition on
// one row sums up.
bool PlainCount(const VTable& table, const Choices& choices) {
  // The output is settled later; a count said so far is one.
  if ((!choices.output.empty() && choices.output != "number") || !choices.groupings.empty() ||
      choices.having || choices.top || choices.compare || choices.measures.size() != 1) {
    return false;
  }
  const Measure& measure = choices.measures.front();
  if (measure.agg == "count" && measure.column == "*") return true;
  const VColumn* counted = table.Column(measure.column);
  return measure.agg == "count_distinct" && counted != nullptr && EachOnItsOwnRow(table, *counted);
}

// True when a word of the table's name is "medal" or "medals".
bool NamedForMedals(const VTable& table) {
  const std::vector<std::string>& name = TableNameWords(table);
  return std::any_of(name.begin(), name.end(),
                     [](const std::string& word) { return word == "medal" || word == "medals"; });
}

// A condition on the medals of each row, said at [start, end).
struct MedalCondition {
  size_t start = 0;
  size_t end = 0;
  size_t free_from = 0;  // where the words that must be free begin
  // The kind said ("gold"), which a grouping by its column may have taken; empty when none.
  size_t kind_start = 0;
  size_t kind_end = 0;
  const VColumn* column = nullptr;
  std::string op;
  int value = 0;
};

// "did not win a gold medal", "have never won any medals", "didn't get a single medal": none of
// the kind said, or of any kind (the Total).
std::optional<MedalCondition> NoMedalSaid(const Road& road, const VTable& table) {
  static const RE2 kNone(
      R"(\b((?:(?:have|has|had|did|do|does)\s+(?:not|never)|(?:have|has|had|did|do|does)n['’]?t|)"
      R"(never)\s+(?:ever\s+)?(?:won|win|earned|earn|received|receive|got|get|taken|take|took)\s+)"
      R"((?:(?:a\s+single|any|a|an|one)\s+)?(?:(gold|silver|bronze)\s+)?medals?(?:\s+at\s+all)?)\b)");
  re2::StringPiece phrase, kind;
  if (!RE2::PartialMatch(road.lowered, kNone, &phrase, &kind)) return std::nullopt;
  const VColumn* column = MedalTableTotal(table);
  if (!kind.empty()) {
    column = nullptr;
    for (const VColumn& one : table.Columns()) {
      if (one.kind == "number" && !one.hidden &&
          Words(one.name) == std::string_view(kind.data(), kind.size())) {
        column = &one;
      }
    }
  }
  if (column == nullptr) return std::nullopt;
  const size_t start = road.OffsetOf(phrase);
  const size_t kind_start = kind.empty() ? start : road.OffsetOf(kind);
  return MedalCondition{.start = start,
                        .end = start + phrase.size(),
                        .free_from = start,
                        .kind_start = kind_start,
                        .kind_end = kind_start + kind.size(),
                        .column = column,
                        .op = "=",
                        .value = 0};
}

// "only one medal", "more than 2 medals", "no medals": a bound on the Total.
std::optional<MedalCondition> MedalBoundSaid(const Road& road, const VColumn& total) {
  static const RE2 kBound(
      R"(\b(?:(only|just|exactly|more\s+than|over|above|fewer\s+than|less\s+than|under|below|)"
      R"(at\s+least|at\s+most|no\s+more\s+than|no\s+fewer\s+than|no\s+less\s+than)\s+)?)"
      R"((a\s+single|one\s+single|no|zero|[0-9]+|[a-z]+)\s+(?:(?:total|overall)\s+)?medals?\b)");
  re2::StringPiece comparison, number;
  if (!RE2::PartialMatch(road.lowered, kBound, &comparison, &number)) return std::nullopt;
  // "how many medals" asks for the medals themselves, which ReadMedalTotal reads.
  const std::optional<int> value = MedalsSaid({number.data(), number.size()});
  if (!value) return std::nullopt;
  // "no more than", "no fewer than" say the bound; a bare "no" is the count itself.
  const size_t start = comparison.empty() ? road.OffsetOf(number) : road.OffsetOf(comparison);
  static const RE2 kMedalWord(R"(^(.*?\bmedals?)\b)");
  re2::StringPiece phrase;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(start), kMedalWord, &phrase)) {
    return std::nullopt;
  }
  return MedalCondition{.start = start,
                        .end = start + phrase.size(),
                        .free_from = road.OffsetOf(number),
                        .column = &total,
                        .op = ComparisonSaid(NormalPhrase({comparison.data(), comparison.size()})),
                        .value = *value};
}

}  // namespace

void ReadMedalCountBound(Road& road, const VTable* table) {
  if (table == nullptr || !Contains(road.lowered, "how many")) return;
  const VColumn* total = MedalTableTotal(*table);
  if (total == nullptr) return;
  std::optional<MedalCondition> said = NoMedalSaid(road, *table);
  if (!said && !SaysMedalKind(road)) said = MedalBoundSaid(road, *total);
  if (!said) return;
  // "did not win a gold medal" may have read the kind as a grouping or a total, which the
  // condition replaces; a grouping by another column said elsewhere stays, and the question
  // with it.
  Choices& choices = road.out.choices;
  Choices counted = choices;
  for (const Grouping& grouping : choices.groupings) {
    if (grouping.column == said->column->name) continue;
    const auto at = road.out.group_at.find(grouping.column);
    if (at == road.out.group_at.end() || at->second < said->start || at->second >= said->end) {
      return;
    }
  }
  counted.groupings.clear();
  if (counted.output == "ranking") counted.output.clear();
  // Nor is the kind's figure a total beside the count: its words say the condition.
  const auto of_kind = [&](const Measure& measure) {
    return measure.column == said->column->name && measure.agg == "sum";
  };
  std::erase_if(counted.measures, of_kind);
  if (!PlainCount(*table, counted)) return;
  // The words may be taken already by readers of "only", "more than" or "not" that found
  // nothing to hold them; the number and the medals must be free, unless the table is named for
  // its medals ("medals.csv"), when they were taken as some of its rows, which are nations. The
  // kind may be taken by the grouping its condition replaces.
  const bool free = road.Free(said->free_from, said->kind_start) &&
                    road.Free(std::max(said->free_from, said->kind_end), said->end);
  if (!free && !NamedForMedals(*table)) return;
  if (std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return filter.column == said->column->name; })) {
    return;
  }
  for (const Grouping& grouping : choices.groupings) road.out.group_at.erase(grouping.column);
  choices.groupings.clear();
  std::erase_if(choices.measures, of_kind);
  std::erase_if(road.measure_at,
                [&](const auto& entry) { return entry.first == said->column->name; });
  if (!choices.output.empty()) choices.output = "number";
  road.Take(said->start, said->end);
  choices.filters.push_back(Filter{
      .column = said->column->name, .op = said->op, .values = {said->value}, .from = "user"});
  TakeGettingVerbs(road);
  road.out.hints.push_back(StrCat("“", road.question.substr(said->start, said->end - said->start),
                                  "” is a condition on ", said->column->name,
                                  ", the medals each row holds"));
}

void ReadRowsOfMedalBound(Road& road, const VTable* table) {
  static const RE2 kAsked(R"(^\s*(?:which|what)\s+([a-z]+)\b)");
  re2::StringPiece noun;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kAsked, &noun)) return;
  const VColumn* total = MedalTableTotal(*table);
  if (total == nullptr) return;
  // "which two countries": how many rows answer is said too, which a list need not bear out.
  const std::string_view asked(noun.data(), noun.size());
  if (CardinalWordValue(asked)) return;
  std::optional<MedalCondition> said = NoMedalSaid(road, *table);
  if (!said && !SaysMedalKind(road)) said = MedalBoundSaid(road, *total);
  if (!said) return;
  // Only the nations themselves asked for, each its own row: a grouping by the column that
  // names them and nothing else worked out.
  Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || !choices.groupings.front().grain.empty() ||
      !choices.measures.empty() || !choices.columns.empty() || choices.top || choices.having ||
      choices.period || choices.compare || choices.row_place || !road.out.shortcut.empty()) {
    return;
  }
  const VColumn* names = table->Column(choices.groupings.front().column);
  if (names == nullptr || names->kind != "text" || !EachOnItsOwnRow(*table, *names)) return;
  for (const Filter& filter : choices.filters) {
    if (filter.from == "user" || filter.column == said->column->name) return;
  }
  if (!road.Free(said->free_from, said->kind_start) ||
      !road.Free(std::max(said->free_from, said->kind_end), said->end)) {
    return;
  }
  road.Take(said->start, said->end);
  road.out.group_at.erase(names->name);
  choices.groupings.clear();
  choices.columns = {names->name};
  choices.filters.push_back(Filter{
      .column = said->column->name, .op = said->op, .values = {said->value}, .from = "user"});
  choices.output = "list";
  choices.output_from = "user";
  road.out.wants_list = true;
  // "which country" asks for one.
  if (Singular(asked) == asked) road.out.asserts_one_row = true;
  TakeGettingVerbs(road);
  road.out.hints.push_back(StrCat("“", road.question.substr(said->start, said->end - said->start),
                                  "” is a condition on ", said->column->name,
                                  ", the medals each row holds; ", names->name, " is listed"));
}

}  // namespace ks::answer::internal
