// File: answer/reader_where_asked.h
//
// "Where was the game against Latvia played", "where was the friendly held", "in which county
// was Bardney Abbey located": a question about rows picked by their values asks for the column
// that records places (a venue, location, city or country). Internal to the answer area.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True for a text column named for a place where something stands or happens ("Venue",
// "Location", "Host city", "County"); a finishing place ("Place") is none.
bool NamesPlaceColumn(const VColumn& column);

// The table's one visible column of places (NamesPlaceColumn); null when it has none or several.
const VColumn* OnePlaceColumn(const VTable& table);

// True for a column naming the site an event is held at ("Venue", "Stadium", "Location"),
// rather than a town or a land, which may as well be where a person comes from.
bool NamesSite(const VColumn& column);

// Reads "where was the last competition held", "where did the first race take place": the
// place column's cell of the row at the edge of the table's one time column, ranked by that
// time. Read only when the question says no more than that: the noun after the edge names the
// occasions the rows are (or is the place column itself), or the words there are all values
// that keep the occasions ("the last Melbourne Marathon"), and a town or a land answers only
// where the verb says the occasion happened there. A table that also ranks its rows by a place
// column leaves "first" unsure, and nothing is read.
void ReadWhereOfEdgeRow(Road& road, const VTable* table);

// Hands the table's one column of places to the look-up as the column asked when the question
// opens with "where" and the reading so far only picks rows. Nothing is read where two such
// columns compete ("Venue" beside "City") and the question names neither, nor for a town or a
// land (which may be where a side comes from) unless the question says the thing stands or
// happened there ("held", "located", "took place").
void LetWhereAskForPlace(Road& road, const VTable* table);

// Takes the opening "where" of a look-up that shows a column of places, and the verb that only
// says that the thing asked stands or happened there ("was held", "is located", "took place");
// and, whatever is shown, such a verb before a place kept ("was located in Abbey Dore").
void TakeWhereOfPlaceAsked(Road& road, const VTable* table);

// Takes the verb of a side meeting its opponent right after the subject of "when did" or
// "where did" ("when did they play Hamilton", "where did Denmark play"), or right before a side
// the question keeps ("the only time they played Hamilton"): the game itself is what happened
// then or there.
void TakeVerbOfMeeting(Road& road);

// Takes the noun of an occasion right after the opening "when was the", "where did the" ("where
// was the game against Latvia"): it says only what the rows stand for.
void TakeNounOfOccasion(Road& road);

}  // namespace ks::answer::internal
