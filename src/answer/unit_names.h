// File: answer/unit_names.h
//
// Column names that end in the unit their figures are written in ("Viewers (m)" loaded as
// viewers_m, "Cruise (km/h)" as cruise_km_h, "Price USD"): people ask about the thing measured
// ("the most viewers", "a higher altitude") and leave the unit out.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ks::answer {

// `words` (a column name as lower-case words, see Words) without its trailing unit; empty when
// it ends in none, or when nothing of at least three letters is left before the unit.
std::string WordsWithoutUnit(std::string_view words);

// The names of the units a figure called `words` is said in ("miles" of a distance, "pounds" of a
// weight), for a name that says that kind of figure and carries no unit of its own; empty
// otherwise.
std::span<const std::string_view> SpokenUnits(std::string_view words);

}  // namespace ks::answer
