// File: answer/reader_counted_people_harmed.h
//
// People harmed, counted by a figure: over a table of disasters or attacks whose rows are events,
// "how many victims were there in Asia" asks for the people the Killed (or Deaths) figure counts
// added up, not for the number of events. Each function reads only the road it is given.
#pragma once

#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Terms for the one number column of a table that counts the dead ("Killed", "Deaths", "Dead",
// "Fatalities") or the hurt ("Injured", "Wounded"), said by another noun of those people:
// "victims", "deaths", "fatalities" or "dead" for the dead, "injuries" or "wounded" for the hurt.
// "Victims" stands for the dead only where the table counts no other people harmed; a table
// with two columns of one kind gives no term.
std::vector<Term> HarmedPeopleTerms(const Road& road);

// True when the reading counts the rows where the question counts people harmed by a noun of
// them ("how many casualties", "the most victims") and the table has a figure of people harmed:
// the rows are events, and which figure is meant was not read.
bool HarmedCountedAsRows(const Road& road, const VTable* table);

}  // namespace ks::answer::internal
