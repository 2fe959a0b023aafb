// The rows' noun said where the rows have a name: "which employee has the highest salary" and
// "list the employees in Finance" over a staff list with an Employee ID and a Name. The noun hits
// the ID column, which only keys the rows; a person is shown by the name, so the rows are
// grouped by the name column. The names may be personal: the answer's rows are masked for
// whoever may not see them, as every result is.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The words of a key column's name before its code word ("employee" of "employee id"); empty
// for another column.
std::string NounOfKey(const VColumn& column) {
  const std::string words = Words(column.name);
  for (std::string_view ending : {" id", " no", " number", " key", " code"}) {
    if (words.ends_with(ending) && words.size() > ending.size()) {
      return words.substr(0, words.size() - ending.size());
    }
  }
  return {};
}

// True when the question says, at `at`, the noun alone or its plural, with no code word after.
bool NounSaidAlone(std::string_view lowered, size_t at, std::string_view noun) {
  static const RE2 kWordEnds(R"(^s?(?:[^a-z0-9]|$))");
  static const RE2 kCodeAfter(R"(^s?\s+(?:ids?|no|numbers?|keys?|codes?)\b)");
  if (at > lowered.size() || !lowered.substr(at).starts_with(noun)) return false;
  const std::string_view rest = lowered.substr(at + noun.size());
  const re2::StringPiece after(rest.data(), rest.size());
  return RE2::PartialMatch(after, kWordEnds) && !RE2::PartialMatch(after, kCodeAfter);
}

}  // namespace

void ShowRowsByTheirName(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 1 ||
      !choices.groupings.front().grain.empty()) {
    return;
  }
  const VColumn* key = table->Column(choices.groupings.front().column);
  const VColumn* label = RowLabelColumn(*table);
  if (key == nullptr || label == nullptr || label == key || key->kind != "text" ||
      label->kind != "text" || table->rows <= 0 || key->distinct != table->rows ||
      label->distinct != table->rows) {
    return;
  }
  const std::string noun = NounOfKey(*key);
  const auto said = road.out.group_at.find(key->name);
  if (noun.empty() || said == road.out.group_at.end() ||
      !NounSaidAlone(road.lowered, said->second, noun)) {
    return;
  }
  const size_t at = said->second;
  road.out.group_at.erase(said);
  road.out.hints.push_back(StrCat("the ", noun, "s are shown by their ", label->name));
  // "list the employees in Finance": the rows themselves are listed, shown by their names.
  if (choices.output == "list" && choices.measures.empty() && choices.columns.empty()) {
    choices.groupings.clear();
    choices.columns.push_back(label->name);
    return;
  }
  road.out.group_at.try_emplace(label->name, at);
  choices.groupings.front().column = label->name;
  // One row a name: the figure ranked is each row's own.
  if (road.out.wants_rank) {
    for (Measure& measure : choices.measures) {
      if (measure.agg == "sum" && measure.column != "*")
        measure.agg = road.out.rank_asc ? "min" : "max";
    }
  }
}

}  // namespace ks::answer::internal
