// "How many people live in Udham Singh Nagar district": over a table of places with one column
// of their population, the people living in the places kept are that column added up, not the
// rows counted. Only where the table holds exactly one such figure (a density, a rank or a
// change of the population is another figure), and the rows are kept to places of their own or
// to a bound already read: the cities of Canada hold only some of its people.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one visible column of numbers headed as the people living in each row's place; null when
// none or several are.
const VColumn* PopulationColumn(const VTable& table) {
  static const RE2 kPeople(R"(\b(?:population|inhabitants|residents)\b)");
  static const RE2 kOtherFigure(
      R"(\b(?:density|rank|ranking|change|growth|percent|percentage|share|per|ratio|rate|)"
      R"(center|centre|km|sq|mi)\b)");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    const std::string words = Words(column.name);
    return !column.hidden && column.kind == "number" && FiguresAddUp(column) &&
           RE2::PartialMatch(words, kPeople) && !RE2::PartialMatch(words, kOtherFigure);
  });
}

// True when a value the rows are kept to is of a column naming each row once: the place kept
// is then a row's own ("Brook" of a column of districts), not a larger one whose people the
// rows hold only in part ("Canada" over a table of cities).
bool KeptToOwnPlaces(const VTable& table, const Filter& filter) {
  if (filter.op != "=" && filter.op != "in") return true;
  const VColumn* column = table.Column(filter.column);
  return column != nullptr && table.rows > 0 && column->distinct == table.rows &&
         column->filled == table.rows;
}

// True when the reading is one figure of the rows kept by a condition said: their count, or
// already the total of `population` ("people" read as the population), and nothing else.
bool OneFigureOfKeptRows(const VTable& table, const Choices& choices, const VColumn& population) {
  if (choices.output != "number" || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.top || choices.period || choices.compare || choices.having || choices.row_place) {
    return false;
  }
  const Measure& measure = choices.measures.front();
  const bool counted = measure.column == "*" && measure.agg == "count";
  const bool summed = measure.column == population.name && measure.agg == "sum";
  bool kept = false;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user") continue;
    if (!KeptToOwnPlaces(table, filter)) return false;
    kept = true;
  }
  return (counted || summed) && kept;
}

}  // namespace

void ReadPeopleLivingIn(Road& road, const VTable* table) {
  static const RE2 kLiving(
      R"(^\s*how\s+many\s+(people|persons|residents|inhabitants)\s+)"
      R"(((?:live|lived|living|reside|resided|(?:are|were)\s+living|(?:are|were)\s+residing))\s+in\b)");
  if (table == nullptr) return;
  re2::StringPiece people, verb;
  // The noun may be read already as the rows counted; the verb is what no other reading takes.
  if (!RE2::PartialMatch(road.lowered, kLiving, &people, &verb) || !road.Free(verb)) return;
  const VColumn* population = PopulationColumn(*table);
  if (population == nullptr || !OneFigureOfKeptRows(*table, road.out.choices, *population)) return;
  road.TakeIfFree(people);
  road.Take(verb);
  road.out.choices.measures = {Measure{.column = population->name, .agg = "sum", .from = "user"}};
  // The rows are no longer what is counted.
  const std::string counted = StrCat("the rows of ", table->ref, " are counted");
  std::erase_if(road.out.hints, [&](const std::string& hint) {
    return hint == counted ||
           (hint.ends_with(StrCat(" are the rows of ", table->ref, ", counted")));
  });
  const size_t start = road.OffsetOf(people);
  const size_t end = road.OffsetOf(verb) + verb.size();
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” asks for the ",
                                  population->name, " of the places kept"));
}

}  // namespace ks::answer::internal
