// File: answer/reader_standings.h
//
// Figures that count places from the top: a rank, a finishing place, a chart position. On such a
// column the smaller number stands higher, so "higher", "better", "above" and "ahead" ask for the
// smaller figure, and "more" or "bigger" say nothing sure. Used by the reading of two named rows
// set against each other (reader_pair.cc). Internal to the answer area; pure functions.
#pragma once

#include <re2/re2.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// The word that says which way two figures are compared, with its bytes. `fewer` asks for the
// smaller figure on top.
struct Direction {
  bool fewer = false;
  size_t start = 0;
  size_t end = 0;
};

// True for a number column named for places counted from the top ("Rank", "Pos.", "Place",
// "Chart position", "Finish", "US chart", "Peak"); a "Previous rank", a "Rank change" or the
// "Weeks on chart" is no place of its own.
bool CountsPlaces(const VColumn& column);
// True for a column name that says it holds places, whatever the column's kind.
bool NamedForPlaces(std::string_view name);

// The table's one number column counting places; null when none or several.
const VColumn* PlaceColumn(const VTable& table);

// The way a question asks two places to stand: "higher", "better", "above", "ahead of" (and
// "before" with a finishing verb) ask for the smaller number; "lower", "worse", "below",
// "behind" (and "after") for the larger. nullopt when no such word is said, both ways are,
// or a word of quantity ("more", "bigger") says something a place cannot be sure of.
std::optional<Direction> PlaceDirection(const Road& road);

// The bytes of a free verb that asks about a finishing place ("placed", "finished", "ranked",
// "fared better", "did better"), when the question holds one; nullopt otherwise.
std::optional<std::pair<size_t, size_t>> PlaceVerb(const Road& road);

// The one word of rank or quantity the lowered question says ("highest", "best", "top", "lowest",
// "worst", "most", "largest", "fewest", ...); empty when it says none or several.
std::string OnlyRankWord(std::string_view lowered);

// Takes every match of `pattern`'s first group that is still free: words that only join what
// a reading took ("between", "in this race").
void TakeFreeMatches(Road& road, const RE2& pattern);

// Reads a place asked for without naming a row over the table's one place column: "who placed
// first" and "which film had the best rank" as the asked column of the rows at place 1 ("who"
// names the one column of whoever takes part); "who came in last" as a ranking by the largest
// place; "what was the highest position" as the smallest place itself. A best place among picked
// rows ("the top finisher from Japan") is declined: a blank medal place would hide it. A hidden
// place column, a text column named for a place, or a word of the file's order ("listed") leaves
// the reading as it was.
void ReadFinishingPlace(Road& road, const VTable* table);

// Reads a place bounded by the words around it over the table's one place column: "at least
// 7th place" and "3rd or better" as a place of 7 (3) or less, "worse than 3rd" as more than 3,
// "better than 4th" as less than 4, "5th or worse" as 5 or more. The place already read as
// exactly that figure is bounded instead; two places said, or words both before and after, are
// left as read.
void ReadPlaceBound(Road& road, const VTable* table);

// The one text column "who" asks for on a results table: one named for whoever takes part
// ("Driver", "Athlete", "Name"), else for a side ("Team", "Nation"); null when none or several.
const VColumn* ColumnAskedByWho(const VTable& table);
// True for a lowercase noun, singular or plural, for whoever takes part in a contest ("player",
// "swimmers", "competitor"), which ColumnAskedByWho answers.
bool NamesWhoeverTakesPart(std::string_view lower_word);
// "who had 3 goals": the column ColumnAskedByWho gives when the question opens with "who" or
// "whom", the table has no other column of names ("Winner name" beside "Runner-up name") and it
// is shown; null otherwise.
const VColumn* ColumnOfWho(const Road& road, const VTable& table);
// True when the question's opening asks for `asked`: "who", or "which driver" with a word of its
// name.
bool OpeningAsks(const Road& road, const VColumn& asked);

// Reads a place below the top asked by its ordinal over the table's one place column: "who came
// in 5th" and "which team placed third" as the asked column of the rows at that place, "the
// points of the team in second place" as that one row's figure; and "who ranked first, A or B"
// as the two named rows ranked by place.
void ReadNthPlace(Road& road, const VTable* table);

}  // namespace ks::answer::internal
