// File: answer/reader_most_rows.h
//
// The one who did a deed the most times, counted over the rows: "who wrote the most episodes"
// over a table of episodes with a Written by column ranks the writers by their episodes.
// Internal to the answer area.
#pragma once

#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Reads "who <verb> the most|fewest <rows>" and "which <doer> <verb> the most <rows>", with the
// rows already counted, as the rows counted for each value of the one text column the verb
// names ("directed" Directed by, "wrote" Writer, "published" Publisher), the top one kept, ties
// and all (reader_most_rows.cc).
void ReadDoerOfMostRows(Road& road, const VTable* table);

// Reads the free plural after "the most|fewest|least" closing a ranking of groups ("which season
// had the most contestants") as the one number column headed as the count of that noun ("Number
// of contestants", "No. of contestants", "Contestant count"), added up for each group
// (reader_most_rows.cc).
void ReadCountColumnOfMost(Road& road, const VTable* table);

// Reads "what was the <figure> of the top|best <one taking part>" as the figure of the rows at
// first place of the table's one place column, where every row holds a place: the top athlete
// is the one ranked 1, not the one with the most of the figure (reader_most_rows.cc).
void ReadFigureOfTopRow(Road& road, const VTable* table);

// True when "which is|was the <extreme> <figure>" closes with the figure read as its one extreme
// ("which is the least displacement?"): it asks for the figure itself, as "what is" does, not
// for a row.
bool WhichIsTheExtremeFigure(const Road& road);

}  // namespace ks::answer::internal
