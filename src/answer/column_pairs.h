// File: answer/column_pairs.h
//
// Two text columns of one table that hold the same kind of thing seen from two sides: where a
// journey leaves from and where it goes to ("origin" and "destination", "from_city" and
// "to_city", "Departure airport" and "Arrival airport"), or the two sides of a game or a deal
// ("home" and "away", "winner" and "loser", "buyer" and "seller"). One value often stands in
// both, so a question must say which side it means.
//
// Plain functions over the vocabulary; safe from any thread.
//
// Example:
//   if (std::optional<ColumnPair> pair = PairOf(table, column)) {
//     const VColumn& other = pair->first == &column ? *pair->second : *pair->first;
//   }
#pragma once

#include <optional>

#include "answer/vocab.h"

namespace ks::answer {

struct ColumnPair {
  const VColumn* first = nullptr;   // the side a journey leaves from, or the first-named side
  const VColumn* second = nullptr;  // the side it goes to
  // The pair names a journey (origin and destination), so "from" and "to" say the side.
  bool journey = false;
  // The pair names who won and who lost (winner and loser, champion and runner-up), so "win"
  // and "lose" say the side.
  bool contest = false;
};

// The pair `column` is one side of: two visible text columns whose names are the two words of a
// known pair with the same words around them ("origin airport" and "destination airport"), and
// no third column of the table named with either word in that way. Nullopt otherwise.
std::optional<ColumnPair> PairOf(const VTable& table, const VColumn& column);

}  // namespace ks::answer
