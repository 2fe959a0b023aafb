// The rows' noun said where the rows have a name: "which employee has the highest salary" and
// "list the employees in Finance" over a staff list with an Employee ID and a Name. The noun hits
// the ID column, which only keys the rows; a person is shown by the name, so the rows are
// grouped by the name column. The names may be personal: the answer's rows are masked for
// whoever may not see them, as every result is.
#include <re2/re2.h>

#include <algorithm>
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

void ShowRowsByTheirKey(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.groupings.empty() || !choices.measures.empty() ||
      !choices.columns.empty() || choices.top || choices.compare || choices.having ||
      !choices.share_of.empty() || RowLabelColumn(*table) != nullptr) {
    return;
  }
  // "which invoices were paid late" over invoices known only by an Invoice ID: the rows kept are
  // listed by their key. Only rows picked by a condition said of them are listed this way.
  if (std::none_of(choices.filters.begin(), choices.filters.end(),
                   [](const Filter& filter) { return filter.from == "user"; })) {
    return;
  }
  static const RE2 kOpening(
      R"(^\s*((?:which|what|list|show|name)\s+(?:all\s+)?(?:(?:of\s+)?the\s+)?)([a-z]+)\b)");
  re2::StringPiece opening, noun;
  if (!RE2::PartialMatch(road.lowered, kOpening, &opening, &noun)) return;
  const size_t noun_at = road.OffsetOf(noun);
  const VColumn* key = nullptr;
  for (const VColumn& column : table->Columns()) {
    if (column.hidden || column.personal) continue;
    const std::string of_key = NounOfKey(column);
    if (of_key.empty() || !NounSaidAlone(road.lowered, noun_at, of_key) ||
        noun.size() > of_key.size() + 1) {
      continue;
    }
    // Two keys of the same noun leave which one open.
    if (key != nullptr) return;
    key = &column;
  }
  if (key == nullptr) return;
  // The noun may have been read as the rows' own noun; it must not have been read as anything
  // else.
  const size_t noun_end = noun_at + noun.size();
  const bool row_noun = std::any_of(
      road.row_nouns.begin(), road.row_nouns.end(),
      [&](const auto& span) { return span.first <= noun_at && span.second >= noun_end; });
  if (!row_noun && !road.Free(noun_at, noun_end)) return;
  road.Take(road.OffsetOf(opening), noun_end);
  choices.columns.push_back(key->name);
  choices.output = "list";
  choices.output_from = "user";
  road.out.wants_list = true;
  road.out.hints.push_back(StrCat("the ", road.question.substr(noun_at, noun.size()),
                                  " kept are listed by their ", key->name));
}

}  // namespace ks::answer::internal
