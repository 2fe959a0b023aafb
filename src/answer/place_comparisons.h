// File: answer/place_comparisons.h
//
// A comparison said of a column that places rows in order (a place, a position, a rank) may
// speak of the place rather than of its number: "a position higher than 10" is 9th or better,
// the smaller number. PlaceSenseOf says how such a comparison reads on a column: as said, turned
// round, or unsure, when the column is not clearly one of places or the word may mean either.
// Stateless; safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

enum class PlaceSense {
  kAsSaid,  // a figure, or a word of number ("more than", "at least") said of a place
  kTurned,  // "higher", "above", "below" said of a column named for places
  kUnsure,  // such a word of a column that is not surely one of places, or "lower"
};

// How `comparison` (lower-case words, as kComparison reads them) said of `column` reads.
PlaceSense PlaceSenseOf(const VColumn& column, std::string_view comparison);

// True when `column`'s name says it places rows in order ("Position", "Peak rank", "Seed").
bool OrdersByPlace(const VColumn& column);

// Takes a verb of getting said right after a bound on places ending at `end` ("was a position
// higher than ten earned", "was 7th place reached"): it says only that the rows hold the place.
void TakeReachedAfter(Road& road, size_t end);

// `op` with its side turned round and its strictness kept: "<" of ">", ">=" of "<=".
std::string TurnedRound(std::string_view op);

}  // namespace ks::answer::internal
