// File: answer/count_tables.h
//
// Tables of counts: a row of (class, sex, survived, freq) or (district, vehicle, claims) is a
// combination of a few categories with how many things share it, so a count of those things
// adds the count column up rather than counting rows. A whole-number column counts what a row
// stands for only when its name says a count of things: a word of counting ("count", "n",
// "freq", "number", "total"), people ("people", "passengers") or a plural noun of things
// ("claims", "cases"). A quantity of goods or a measure ("units", "crates", "tons", "days") is
// an amount on a row of its own, never a count of the rows' things: a table of sales lines
// (region, product, units) is no table of counts, and "how many sales" counts its rows.
//
// Plain functions over read-only tables; safe from any thread.
//
// Example:
//   CountTableOf(titanic).counts;  // {freq}
//   CountTableOf(titanic).grid;    // true: one row for each class, sex, age and outcome
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer::internal {

// What a column's name says it counts.
enum class CountName {
  kNone,    // no count of things: a figure, a measure or a quantity of goods ("units")
  kOnly,    // only that it counts, whatever the rows stand for ("count", "n", "freq")
  kPeople,  // people ("people", "women", "passengers")
  kThings,  // things of its own ("claims", "cases", "accidents")
  kAmount,  // an amount of goods, money, a score or a span of time ("units", "crates", "days")
};

// The words of a column's name: its own words when it has them, else those of its name.
std::string ColumnNameWords(const VColumn& column);

// True for a plural naming people: "people", "women", or one formed as a doer's noun
// ("applicants", "passengers", "respondents"). A count named only as a count is most often of
// people; other things said ("eggs" beside a count of birds) may be something else it holds.
bool PeopleNoun(std::string_view word);

// The kind of count a whole-number column's name says; kNone for any other column, or one whose
// type is not known to hold whole numbers.
CountName CountNameOf(const VColumn& column);

struct CountTable {
  // The whole-number columns counting what each row stands for, in the table's order; empty
  // when the table is no table of counts.
  std::vector<const VColumn*> counts;
  // True when there is one count and the categories' values make exactly one row for every
  // combination, none of them a span of time: a cross table, whose rows are no things at all.
  // Only there is an amount ("crates" of each variety and grade) what a row stands for.
  bool grid = false;
  // Beside repeated categories and no full grid, the amounts of lines of goods ("units" of
  // region, product, units): a count that names no noun may be of the lines or of the units.
  std::vector<const VColumn*> amounts;
};

// The table's counts: found when every other shown column is a category whose values repeat
// across the rows, and there are at least two categories. Categories with decimals (measured
// levels) and an amount are taken only in a full grid: beside repeated combinations, rows with
// "units" are lines of goods, counted as rows.
CountTable CountTableOf(const VTable& table);

}  // namespace ks::answer::internal
