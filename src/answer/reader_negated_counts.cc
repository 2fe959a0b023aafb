// "How many teams did not play Brazil" over a table of games, one row a game: counting the
// different teams on the rows whose opponent is not Brazil counts every team that played anyone
// else, not the teams that never met Brazil. A condition said with "not" on one column, under a
// count of the different values of another column that stands on several rows, answers another
// question, so such a reading is no complete one. Where each value has its own row the rows are
// the things counted and "not" keeps exactly the others: a column of names, or one of numbers
// that gives every row its own ("how many games were not at home" over each game's number).
#include <re2/re2.h>

#include <algorithm>

#include "answer/ascii.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// True for a column of another kind than text (a game's number, a season's year) whose every row
// holds a value of its own: counting its different values counts the rows.
bool NumbersEachRow(const VTable& table, const VColumn& column) {
  return column.kind != "text" && table.rows > 0 && column.distinct == table.rows &&
         column.filled == table.rows;
}

}  // namespace

bool NegatedOverRepeatedValues(const Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  // "Other than Brazil" keeps the rows with another opponent, which is what it asks.
  static const RE2 kNegation(R"(\b(?:not|never|no)\b|n't\b)");
  if (table == nullptr || choices.measures.size() != 1 ||
      !RE2::PartialMatch(road.lowered, kNegation)) {
    return false;
  }
  const Measure& counted = choices.measures.front();
  if (counted.agg != "count_distinct" || counted.column == "*") return false;
  const VColumn* column = table->Column(counted.column);
  if (column == nullptr || EachOnItsOwnRow(*table, *column) || NumbersEachRow(*table, *column)) {
    return false;
  }
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return (filter.op == "!=" || filter.op == "not_in") &&
           !EqualFold(filter.column, counted.column);
  });
}

}  // namespace ks::answer::internal
