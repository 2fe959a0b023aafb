// "Who worked the most overtime", "who has the highest salary" where no noun names the people:
// "who" asks for the table's one column of people's names, headed as a person ("Employee",
// "Agent", "Owner", "Rep", "Name"). Several such columns leave it unsure and the question is
// declined. Where a person stands on one row each, the row's own figure ranks them; where a
// person has many rows, "the most" and "the least" rank them by their total, while "the
// highest" of a figure kept per row (a rate) cannot tell a total from one row's, and declines.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one visible text column headed as a person; null when none or several are.
const VColumn* PeopleColumn(const VTable& table) {
  static const RE2 kPerson(
      R"(^(?:(?:full|employee|person|staff|agent|owner|rep|sales rep)\s+)?(?:name|employee|agent|owner|rep|sales rep|salesperson|representative|assignee|buyer|seller|worker|technician|person)s?$)");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return !column.hidden && column.kind == "text" && column.role != "id" &&
           RE2::FullMatch(Words(column.name), kPerson);
  });
}

// The one number column whose name begins with `words` ("overtime" of Overtime Hours), or the
// figure the reading took there; null when none or several are.
const VColumn* FigureNamedBy(const Road& road, const VTable& table, std::string_view words,
                             size_t start) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() == 1 && road.measure_at.size() == 1 &&
      road.measure_at.front().second >= start) {
    return table.Column(choices.measures.front().column);
  }
  if (!choices.measures.empty()) return nullptr;
  const std::string said(words);
  const std::string singular = Singular(said);
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.kind != "number" || column.role == "id") return false;
    const std::string name = Words(column.name);
    for (const std::string& form : {said, singular}) {
      if (name == form || name.starts_with(StrCat(form, " "))) return true;
    }
    return false;
  });
}

}  // namespace

void ReadWhoOfPeople(Road& road, const VTable* table) {
  static const RE2 kWho(StrCat(
      R"(^\s*(who)\s+([a-z]+)\s+the\s+)", OptionalPlaceOrdinal(),
      R"((most|least|fewest|highest|lowest|largest|biggest|smallest)\s+([a-z][a-z ]*?)\s*[?.!]?\s*$)"));
  re2::StringPiece who, verb, rank, figure_words;
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.groupings.empty() || choices.top || choices.compare ||
      !choices.filters.empty() || !choices.columns.empty() || road.out.wants_share ||
      !RE2::FullMatch(road.lowered, kWho, &who, &verb, &rank, &figure_words)) {
    return;
  }
  const size_t who_at = road.OffsetOf(who);
  const size_t verb_at = road.OffsetOf(verb);
  const size_t rank_at = road.OffsetOf(rank);
  const size_t figure_at = road.OffsetOf(figure_words);
  if (!road.Free(who_at, who_at + who.size()) || !road.Free(verb_at, verb_at + verb.size()) ||
      !road.Free(rank_at, rank_at + rank.size())) {
    return;
  }
  const VColumn* people = PeopleColumn(*table);
  if (people == nullptr) return;
  const VColumn* figure = FigureNamedBy(
      road, *table, std::string_view(figure_words.data(), figure_words.size()), figure_at);
  if (figure == nullptr || figure == people) return;
  const std::string_view ranked(rank.data(), rank.size());
  const bool low =
      ranked == "least" || ranked == "fewest" || ranked == "lowest" || ranked == "smallest";
  const bool amount = ranked == "most" || ranked == "least" || ranked == "fewest";
  const bool one_row_each = people->distinct > 0 && people->distinct == table->rows;
  if (!one_row_each && !amount) return;
  road.Take(who_at, who_at + who.size());
  road.Take(verb_at, verb_at + verb.size());
  road.Take(rank_at, rank_at + rank.size());
  road.Take(figure_at, figure_at + figure_words.size());
  if (one_row_each) {
    RankRows(road, *figure, *people, low, who_at);
    return;
  }
  RankByFigure(road, *figure, "sum", *people, low, who_at);
  road.out.hints.push_back(
      StrCat("“who” is ", people->name, ", ranked by the total ", figure->name, " of their rows"));
}

}  // namespace ks::answer::internal
