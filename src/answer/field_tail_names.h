// File: answer/field_tail_names.h
//
// Names of the fields of a record that a file flattened into columns: "life.birthYear" and
// "life.deathYear" load as life_birth_year and life_death_year, and people say "the birth year",
// not "the life birth year". A column whose first word it shares with another column of the
// table answers to the rest of its name, when that rest is no other column's name, the end of
// one ("home_team" beside "away_team" gives no "team") or a cell of one.
//
// Plain functions over read-only inputs; safe from any thread.
//
// Example:
//   FieldTailNames(presidents, "what is the birth year of x?");  // {{life_birth_year, "birth
//   year"}}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

struct FieldTailName {
  const VColumn* column = nullptr;
  std::string words;
};

// The tail names of `table`'s columns as above. With a lowered question, only the tails that
// stand in it as bytes; with an empty one, all of them.
std::vector<FieldTailName> FieldTailNames(const VTable& table, std::string_view lowered);

}  // namespace ks::answer
