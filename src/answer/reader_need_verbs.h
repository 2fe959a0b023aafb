// File: answer/reader_need_verbs.h
//
// Verbs of what a thing needs, said where "has" would be: "which bacterium needs the highest
// neomycin dose", "which needs less penicillin, A or B?", "which recipe requires the most
// sugar". Before a ranking or comparing word and the figure it ranks by, "needs" says only that
// each row has that figure; a noun of an amount after the figure ("dose", "amount") says what
// the figure is. Internal to the answer area.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Takes a free "need(s|ed)" or "require(s|d)" followed by a ranking or comparing word
// ("the highest", "less", "the most") where the reading ranks or compares by a figure read
// after it, and a free noun of an amount right after that figure's name. Left unread where a
// column's name says the verb (a "Needs" or "Required" column).
void TakeNeedVerb(Road& road, const VTable* table);

}  // namespace ks::answer::internal
