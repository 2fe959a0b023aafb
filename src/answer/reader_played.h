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

}  // namespace ks::answer::internal
