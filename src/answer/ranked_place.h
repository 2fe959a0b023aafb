// File: answer/ranked_place.h
//
// The words for one place below the top of a ranking ("2nd highest", "3rd lowest"), as the
// card's headline, the reading's chips and the account of the query say it. Plain functions.
#pragma once

#include <string>

#include "answer/choices.h"

namespace ks::answer {

// "2nd highest" for place 2 of a top, "3rd lowest" for place 3 of a bottom; "" when `top` asks
// for no place below the first.
std::string RankedPlaceWords(const Top& top);

}  // namespace ks::answer
