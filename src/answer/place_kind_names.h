// File: answer/place_kind_names.h
//
// The noun for the kind of place a column's cells are: a column whose samples are (nearly) all
// states of the United States is one of states, whatever its header says ("name", "area"), so
// "which state" and "how many states" may name it. Stateless; safe from any thread.
//
// Example:
//   PlaceKindNoun(name_column);  // "state" over Alabama, Alaska, Arizona, ...
#pragma once

#include <string_view>

#include "answer/vocab.h"

namespace ks::answer {

// "state" for a visible text column whose samples, three at least, are nearly all US states;
// "country" for one of countries; empty otherwise. Nearly all: a list of states may hold Puerto
// Rico or the District of Columbia too.
std::string_view PlaceKindNoun(const VColumn& column);

}  // namespace ks::answer
