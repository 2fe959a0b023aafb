// File: brief/candidates.h
//
// The home cards one table can offer: one candidate per card kind that applies to the table's
// profile ("Who's winning?", "Show a trend", "What's overdue?", ...), each with complete
// choices, a filled title and subtitle, the values that filled them and a score. Choosing among
// them is ChooseHomeCards. Pure over the profile and the constant kinds; safe on any thread.
//
// Example:
//   for (const Candidate& candidate : Candidates(env, profile)) Consider(candidate.card);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "brief/card_kinds.h"
#include "brief/home_card.h"
#include "brief/profile.h"

namespace ks::brief {

struct Candidate {
  HomeCard card;
  // "<table ref>|<column>" in lower case for a card that groups by a column, else empty:
  // how many cards share one grouping column is limited by it.
  std::string group;
};

// The candidates of the profile in the order the kinds are tried; empty when the profile has no
// measure.
std::vector<Candidate> Candidates(const CardEnv& env, const TableProfile& profile);

}  // namespace ks::brief
