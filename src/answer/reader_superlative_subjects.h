// File: answer/reader_superlative_subjects.h
//
// The thing a superlative is asked of, named by a noun the table's headings never say: "which
// building has the most floors" over a list of buildings told apart by Name, "which country has
// the most points" over a row per country headed Against. The noun names the rows when the cells
// say it of them: the rows' names end in it ("Zions Bank Building"), or, for a country or a US
// state, every name is one. "Who" asks for the person a superlative of a body or a pace picks.
// Internal to the answer area; pure functions of the reading.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Reads "which|what <noun> <verb> the most|least|highest|... <figure>", with that one figure read
// and nothing grouped yet, as the rows ranked by the figure and named by the column that labels
// them, the top one asked. Leaves the reading as it was where the noun may name something else.
void ReadSubjectOfSuperlative(Road& road, const VTable* table);

// Reads "who is the tallest (person)", "who was the heaviest player in group 1" as the row with
// the largest or smallest figure of the kind the superlative says (a height, a weight, a speed),
// named by the column of people's names, among the rows any condition keeps. Ages are read by
// ReadOldest. Leaves the reading as it was unless exactly one figure of that kind is held.
void ReadWhoAtSuperlative(Road& road, const VTable* table);

// The column of the people "who" asks for: the table's one column of names, else the one named
// for whoever takes part ("Player", "Driver"); null where that is a side ("Team", "Nation"), is
// personal or is none.
const VColumn* PersonAskedByWho(const Road& road, const VTable& table);

// Reads "who was the top scorer", "who is the leading goal scorer", "who was the top points
// scorer" as the person with the most of what was scored in all, named by the column of people's
// names: the figure said, or unsaid the table's one column of goals or of points. Leaves the
// reading as it was where no such figure, or more than one, is held.
void ReadTopScorer(Road& road, const VTable* table);

}  // namespace ks::answer::internal
