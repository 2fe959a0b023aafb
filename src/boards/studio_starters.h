// File: boards/studio_starters.h
//
// The starter boards one source can make, worked out against its data: the best checked home
// card of each kind from the source's most relevant tables, then the starters those cards fill
// (starters.h). Nothing is stored; each call works them out again. Thread-safe as the engine is.
//
// Example:
//   std::vector<Starter> offered = StudioStarters(engine, ctx, source_id, "Sales");
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "boards/starters.h"
#include "brief/choose.h"

namespace ks::answer {
class Engine;
}

namespace ks::boards {

// The best candidate card of each card kind whose choices pass the check, by card kind; a kind
// whose best candidate fails falls back on its next best. Pure.
std::map<std::string, StarterCard> CheckedCandidates(const answer::Vocab& vocab,
                                                     const answer::Calendar& calendar,
                                                     const brief::DataSpans& spans);

// The starters of the source for `audience` (in lower case). Throws the error of building
// the source's vocabulary; a source with too little data gives none.
std::vector<Starter> StudioStarters(answer::Engine& engine, const Context& ctx, int64_t source_id,
                                    std::string_view audience);

}  // namespace ks::boards
