// File: brief/home_cards.h
//
// The home cards of a source, worked out against its data: the first and last days of its most
// relevant tables, then the cards chosen from their candidates, each probed by running its
// query as the system user, so that only cards that show a figure are kept. Called by the
// scheduler when it refreshes a source; nothing is stored here. Thread-safe as the engine is.
//
// Example:
//   std::vector<HomeCard> cards = BuildHomeCards(engine, ctx, source_id);
#pragma once

#include <cstdint>
#include <vector>

#include "answer/assembly/source_road.h"
#include "answer/calendar.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "brief/choose.h"
#include "brief/home_card.h"

namespace ks::answer {
class Engine;
}

namespace ks::brief {

// The data days of the first four tables by relevance that have a default date column. Never
// fails: a table whose dates cannot be read has no span (a failed run is logged).
DataSpans SpansOf(answer::Engine& engine, const Context& ctx, const answer::Vocab& vocab,
                  const answer::OpenedSource& opened, const answer::Calendar& calendar);

// The probe of home cards on an opened source: runs the choices as the system user under a
// 30-second limit of its own and answers whether any row has a current figure that is present
// and not zero. A failed query is logged and answered as no figure. The arguments must outlive
// the probe.
Probe SystemProbe(answer::Engine& engine, const answer::Vocab& vocab,
                  const answer::OpenedSource& opened, const answer::Calendar& calendar);

// The chosen cards of the source, best first (possibly none). Each probe runs under its own
// 30-second limit; a card whose query fails is logged and left out, one that gives only zero or
// missing figures is left out silently. Throws only when the source's vocabulary cannot be had.
std::vector<HomeCard> BuildHomeCards(answer::Engine& engine, const Context& ctx, int64_t source_id);

}  // namespace ks::brief
