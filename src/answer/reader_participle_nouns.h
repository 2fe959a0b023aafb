// File: answer/reader_participle_nouns.h
//
// Figure columns named by a noun and a past participle ("drivers killed", "units shipped",
// "people injured") are also said with the two apart: "how many drivers were killed", "how many
// units in May were shipped". And a count named by its plural alone ("users") may be said with
// the state every one counted is in ("users connected"), which names nothing else.
// Internal to the answer area; plain functions over the reading in progress.
#pragma once

#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True for a word that is a past participle: a regular "-ed" form of five letters or more, or
// one of the common irregular ones ("sold", "won", "driven").
bool PastParticiple(std::string_view word);

// True when a visible number column's name is the table's own name, of two words or more, that
// ends in a past participle (drivers_killed with its column drivers_killed): the last word then
// names no rows.
bool NamedForParticipleFigure(const VTable& table);

// Takes the noun of a measured figure named "<noun> <participle>" that the question says apart
// from the participle read as that figure: "<noun> were|was <participle>", or "how many <noun>"
// with the participle later. The noun must be free and the figure's own (in either number).
void TakeNounOfParticipleFigure(Road& road, const VTable* table);

// Takes a participle of the state every one counted is in ("connected", "enrolled",
// "subscribed") said right after a measured figure named by its own plural ("users connected",
// "users who were connected"), when no other column's name shares the participle's stem and no
// sampled cell says it: the word then names nothing the figure does not.
void TakeStateParticipleAfterFigure(Road& road, const VTable* table);

}  // namespace ks::answer::internal
