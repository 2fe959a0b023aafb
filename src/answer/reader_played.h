// File: answer/reader_played.h
//
// Verbs of occasions taking place ("played", "held") said of the rows of a table of matches or
// races, where the reading already asks what the verb is said of. The pass writes only the road
// it is given.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// "when was the last match played", "when was the first race held": with the reading asking for
// the latest (earliest) time of the rows, read from the edge word and the rows' noun, the verb
// after the noun says only that each took place. Only where nothing after the verb is left
// unread and no column is named for the verb ("Played"). Takes the verb.
void TakeVerbOfEdgeOccasion(Road& road, const VTable* table);

// "the number of teams that competed in 2007", "how many teams participated in 2005" over a
// figure the noun names ("teams" of Tms.), added up over the rows the condition keeps: each of
// those counted took part, so the verb between the noun and the condition says no more. Only
// where nothing after the verb is left unread, nothing is negated and no column is named for the
// verb. Takes the verb.
void TakeVerbOfTakingPartCounted(Road& road, const VTable* table);

}  // namespace ks::answer::internal
