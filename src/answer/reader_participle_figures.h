// File: answer/reader_participle_figures.h
//
// Figure columns named by a participle or adjective of people ("Employed", "Unemployed",
// "insured", "injured") over a table whose rows are periods: "how many people were unemployed
// in 1950" asks that column's figure in the year, not a count of rows nor a sum of another
// column read from "people"; "the average number employed in the 1950s" its average over them.
// Internal to the answer area; plain functions over the reading in progress.
#pragma once

#include <vector>

#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {

// Reads "how many (people) were <word>" and "the (average|total) number (of people) <word>"
// as the sum (or average) of the number column named <word>, where the table holds a year or
// date column and the reading so far grouped by that column or already added it up. A figure
// read from the word for people alone (in `accepted`, the hits taken) gives way; anything else
// in the reading (a ranking, another grouping, another figure) leaves it as it was.
void ReadFigureOfPeopleParticiple(Road& road, const VTable* table,
                                  const std::vector<Hit>& accepted);

// Reads "which year had the most people <word>" (fewest, the highest number of) as the ranking
// of the periods by the number column named <word>, where the reading ranked the periods
// together with that column by a figure read from the word for people alone.
void ReadRankOfPeopleParticiple(Road& road, const VTable* table, const std::vector<Hit>& accepted);

}  // namespace ks::answer::internal
