// File: answer/count_column_of_noun.h
//
// A number column that counts, row by row, the things a question counts: "Number of
// Contestants", "No. of goals", "#Goals", "Total wins". Over a table of seasons with such a
// column, "how many contestants were there" adds the column up; the seasons are not the
// contestants, so counting the rows would answer another question.
//
// Plain functions over read-only tables; safe from any thread.
//
// Example:
//   CountColumnOfNoun(seasons, "contestants");  // {number_of_contestants, sure}
#pragma once

#include <string_view>

#include "answer/vocab.h"

namespace ks::answer::internal {

struct CountColumnFound {
  // The whole-number column whose name says it counts the noun; null when none does.
  const VColumn* column = nullptr;
  // True when a column may count the noun though the reading cannot add it up: its name says
  // the noun but its cells are not all whole numbers ("12 (20)"), or a count's name is a short
  // form the noun may spell out ("#GM" beside "grandmasters"). The rows are then no sure count.
  bool unsure = false;
};

// The column of `table` counting `noun` (a plural, lower case).
CountColumnFound CountColumnOfNoun(const VTable& table, std::string_view noun);

}  // namespace ks::answer::internal
