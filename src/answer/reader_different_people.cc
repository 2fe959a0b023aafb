// "How many different people won a prize": over rows that each name a person in one column
// (Name, Player, Winner ...), the different people are that column's different values, counted
// with the conditions said. One person may stand on several rows, so the rows are not counted.
// Only "different", "distinct" or "unique" says so: a bare "how many people" may count rows.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True for a column's words that name the person each row is about: a bare "name", a noun of a
// person ("winner", "athlete", "customer"), or the name of one ("player name"). A bare noun of
// people counts too so that a Name beside a Customer column, which may name products, is not
// taken for the people.
bool NamesPersonOfRow(std::string_view words) {
  static const RE2 kPerson(
      R"(^(?:(?:full |person |player |athlete |driver |rider |competitor |candidate |)"
      R"(recipient |winner |employee |member |customer )?names?|person|player|athlete|driver|)"
      R"(rider|competitor|contestant|candidate|nominee|recipient|winner|awardee|honoree|)"
      R"(laureate|scorer|individual|customer|client|employee|member|student|patient|worker)$)");
  return RE2::FullMatch(re2::StringPiece(words.data(), words.size()), kPerson);
}

// The one visible text column naming the rows' people; null when there is none or several,
// since which of them holds the people is then not sure.
const VColumn* PeopleColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.kind != "text" || !NamesPersonOfRow(Words(column.name)))
      return false;
    return true;
  });
}

// True when the people word at [start, end) is free or was read as the rows themselves: the
// rows are all that is counted, and neither a column nor a value kept says the word.
bool FreeOrReadAsRows(const Road& road, const VTable& table, size_t start, size_t end) {
  if (road.Free(start, end)) return true;
  const std::string_view word = std::string_view(road.lowered).substr(start, end - start);
  const bool column_says = std::any_of(
      table.Columns().begin(), table.Columns().end(),
      [&](const VColumn& column) { return Words(column.name).find(word) != std::string::npos; });
  const bool value_says = std::any_of(
      road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& filter) {
        return std::any_of(filter.values.begin(), filter.values.end(),
                           [&](const nlohmann::json& value) {
                             return value.is_string() && Lower(value.get<std::string>()) == word;
                           });
      });
  return !column_says && !value_says;
}

// True when the choices so far count the rows and nothing else.
bool CountsRowsOnly(const Choices& choices) {
  return RowsCountedOnly(choices) && choices.groupings.empty() && !choices.top &&
         !choices.compare && choices.share_of.empty();
}

}  // namespace

void ReadDifferentPeople(Road& road, const VTable* table) {
  if (table == nullptr || !CountsRowsOnly(road.out.choices)) return;
  static const RE2 kDifferentPeople(
      R"(\b(?:how\s+many|number\s+of|count\s+of)\s+(different|distinct|unique)\s+)"
      R"((people|persons|individuals)\b)");
  re2::StringPiece different, people;
  if (!RE2::PartialMatch(road.lowered, kDifferentPeople, &different, &people)) return;
  const auto [different_at, different_end] = road.SpanOf(different);
  const auto [people_at, people_end] = road.SpanOf(people);
  if (!road.Free(different_at, different_end) ||
      !FreeOrReadAsRows(road, *table, people_at, people_end)) {
    return;
  }
  const VColumn* names = PeopleColumn(*table);
  if (names == nullptr) return;
  road.Take(different_at, people_end);
  road.out.choices.measures = {
      Measure{.column = names->name, .agg = "count_distinct", .from = "user"}};
  road.out.hints.push_back(StrCat("“",
                                  road.question.substr(different_at, people_end - different_at),
                                  "” are the different values of ", names->name, ", counted"));
}

}  // namespace ks::answer::internal
