// File: brief/choose.h
//
// Choosing the home cards of a source: the candidates of its most relevant tables, best score
// first, at most one card per kind and two per grouping column, each checked against the
// vocabulary and, when a probe is given, run to see that it gives a figure. Also the table
// order and the fallback measure that home cards, board starters and suggested questions share,
// and the question a card asks. Pure apart from the probe; safe on any thread.
//
// Example:
//   std::vector<HomeCard> cards = ChooseHomeCards(vocab, ctx, calendar, spans, &probe);
#pragma once

#include <absl/time/civil_time.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "answer/assembly/templates.h"
#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "brief/candidates.h"
#include "brief/home_card.h"

namespace ks::brief {

// At most this many cards per source, and at most this many probe queries to find them.
inline constexpr size_t kMostHomeCards = 8;
inline constexpr int kMostProbes = 16;

// The first and last day of one table's data.
struct DataSpan {
  absl::CivilDay latest;
  std::optional<absl::CivilDay> earliest;
};
// Keyed by table reference.
using DataSpans = std::map<std::string, DataSpan>;

// Whether the choices give a figure that is present and not zero. A probe answers a failed
// query itself (as "no figure"); it never throws for one.
using Probe = std::function<bool(const Context&, const answer::Choices&)>;

// Every table of the vocabulary, the main table first, then tables with money, with dates and
// views; equal ones by row count, largest first.
std::vector<const answer::VTable*> TablesByRelevance(const answer::Vocab& vocab,
                                                     const answer::VTable* main_table);

// A figure to fall back on when the source has no main measure: the sum of the first money
// column, else quantity, else plain number that is no identifier, year or code, of the largest
// tables first; nullopt when there is none.
std::optional<answer::MainMeasureOf> AnyMeasure(const answer::Vocab& vocab);

// The main measure of the source, else the fallback measure; nullopt when neither.
std::optional<answer::MainMeasureOf> HomeMeasure(const answer::Vocab& vocab);

// The candidates of the first four tables by relevance that offer any, best score first
// (stable), each table's profile given its data days from `spans`.
std::vector<Candidate> RankedCandidates(const answer::Vocab& vocab,
                                        const answer::Calendar& calendar, const DataSpans& spans);

// A candidate's choices ready to run, as the check completed them (unmarked choices and
// comparison counted as the user's); nullopt when the check refuses them or they would show or
// add up a personal column.
std::optional<answer::Choices> PreparedChoices(const answer::Vocab& vocab,
                                               const answer::Calendar& calendar,
                                               const answer::Choices& choices);

// The question the card asks of its choices, with whole period labels.
std::string QuestionOf(const answer::Choices& choices, const answer::Vocab& vocab,
                       const HomeCard& card);

// The cards of the source, best first: at most kMostHomeCards, from the first four tables by
// relevance; `spans` gives each table's data days. With a probe, each card is run before it is
// chosen, and choosing ends after kMostProbes probes.
std::vector<HomeCard> ChooseHomeCards(const answer::Vocab& vocab, const Context& ctx,
                                      const answer::Calendar& calendar, const DataSpans& spans,
                                      const Probe* probe);

}  // namespace ks::brief
