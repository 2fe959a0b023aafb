// File: answer/match_tables.h
//
// A table of matches keeps one row per match, with each side's team and score in a pair of
// columns named by the side: home_team and home_score beside away_team and away_score (or the
// visitors'). A team stands on either side, so what it did is read from the side it stood on and
// the two scores of the row: a home win is a row whose home score beats the away score.
//
// Plain functions over the vocabulary; safe from any thread.
//
// Example:
//   if (std::optional<MatchSides> sides = MatchSidesOf(table)) {
//     const MatchSide& home = sides->home;  // home.team, home.score
//   }
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

struct MatchSide {
  const VColumn* team = nullptr;   // a text column of team names
  const VColumn* score = nullptr;  // a number column of what that team scored
};

struct MatchSides {
  MatchSide home;
  MatchSide away;
};

// The home and away sides of a table of matches: visible text columns "<side> team" (or the bare
// side word) and number columns "<side> score" (or goals, points), for the side words home and
// away (or visitor), each pair found exactly once. Nullopt for any other table.
std::optional<MatchSides> MatchSidesOf(const VTable& table);

// True for the score column of either side of a table of matches: the goals or points one team
// made in one match, which its matches add up to a season's, unlike a score given by judges.
bool IsSideScore(const VTable& table, const VColumn& column);

// The different team names the two team columns hold, as stored, when both columns are wholly
// sampled; empty otherwise (a name the samples miss could make a partial name stand for two).
std::vector<std::string> TeamNamesOf(const MatchSides& sides);

}  // namespace ks::answer
