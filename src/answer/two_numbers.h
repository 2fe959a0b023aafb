// File: answer/two_numbers.h
//
// Text cells that hold two whole numbers joined by a dash or a colon: scores ("3–1", "W 23-2",
// "2–0 (a.e.t.)") and spans of years ("1954–1965"). A column is read so only when every cell
// sampled has the shape, so that no cell of another shape is guessed at; the SQL takes the two
// numbers apart with one pattern, and a cell of another shape gives NULL.
#pragma once

#include <string>
#include <string_view>

#include "answer/vocab.h"

namespace ks::answer {

enum class PairKind { kNone, kScore, kYears };

// The kind of a visible text column's sampled cells: kYears when each holds two years, the second
// not before the first; kScore when each holds two numbers below a thousand, an outcome letter
// (W, L, D or T) perhaps before and a short note in brackets perhaps after, where a cell with no
// digit at all ("canceled") is a game without a score; kNone otherwise, and for a column with no
// samples.
PairKind PairKindOf(const VColumn& column);

// The figure a measure takes from each cell of such a column: "margin" (the larger number less
// the smaller), "total" (both added), "span" (the second year less the first), or one number of
// a score: "high", "low", "first" or "second", or the side's score of cells that lead with the
// side's outcome: "own" (the larger number of a win, the smaller of a loss) and "other" (the
// opponent's: the rest) (answer/score_cells.h). False for another word.
bool KnownPairFigure(std::string_view figure);

// True when the figure suits the column's kind: a margin, total or number of scores, a span of
// years.
bool PairFigureFits(std::string_view figure, PairKind kind);

// True for "own" and "other", the figures read from the outcome letter of each cell.
bool SideOfOutcomeFigure(std::string_view figure);

// True for a column of scores whose cells are all sampled and each with digits leads with the
// outcome of the one side the table is the record of ("W 23–2", "L 10–24", "D 1–1"): the side's
// own number is then the larger of a win and the smaller of a loss, whichever the cell writes
// first.
bool OutcomeLetteredScores(const VColumn& column);

// The pattern whose groups 1 and 2 are a cell's two numbers, in RE2 here and in SQL.
std::string_view PairPattern();

// True for a visible text column too varied to sample whose name says it holds each row's span
// of years ("Years with franchise", "Service period", "Tenure"): a span is read only of
// two whole years, the second not before the first; a cell of any other shape is left out.
bool NamedYearSpans(const VColumn& column);

}  // namespace ks::answer
