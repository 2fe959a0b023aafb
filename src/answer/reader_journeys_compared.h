// File: answer/reader_journeys_compared.h
//
// Two journeys of a table of journeys set against each other where they share one end ("more
// flights JFK to LAX or JFK to SFO"): a ranking of the two other ends. Internal to the reader.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Reads "<A> to <B> or <A> to <C>" (or "<B> to <A> or <C> to <A>"), with a word of more or
// fewer, over an origin and a destination column as the two values of the end not shared,
// ranked by the figure read, the shared end kept as the condition. Leaves any other reading as
// it was.
void ReadJourneysCompared(Road& road, const VTable* table);

}  // namespace ks::answer::internal
