// File: answer/reader_share_heads.h
//
// A column headed as a share or a rate ("Win %", "Goal ratio", "Pct") holds no count: "the most
// wins" or "how many goals" never names it, while "win percentage" and "winning percentage" do.
// Terms only; the reading that uses them is elsewhere.
#pragma once

#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when the column's heading says it holds a share or a rate ("Win %", "Goal ratio", "Pct"),
// or its cells are percentages. An average ("Goals avg") is no share: it is said by its count.
bool HeadsShare(const VColumn& column);

// True when `term`, said at bytes [start, end) of the question, names a column headed as a share
// or a rate by a word of counting ("wins", "victories", "goals" for "Goal ratio"), in a question
// that says no share word itself.
bool CountWordOfShare(const Road& road, const Term& term, size_t start, size_t end);

// Terms "win percentage", "winning percentage" and "win pct" for the one column of a table that
// holds the share of games won: headed "Win %", "Win%", "W%", "Winning %", or a lone "Pct" or
// "%" beside a column of wins.
std::vector<Term> WinShareTerms(const Road& road);

}  // namespace ks::answer::internal
