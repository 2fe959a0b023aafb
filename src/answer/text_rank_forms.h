// File: answer/text_rank_forms.h
//
// Places in a ranking that a loaded file keeps as text because tied places carry a mark: "T3"
// or "T-3" (golf), "=4" or "3=" (tables of results), "4th (tie)". TextRankUnit tells whether the
// sampled values of a text column are surely such places, so that the column is read as a
// number ("who finished 3rd" keeps the tied rows at 3, "in the top 5" the places up to 5) while
// its cells are shown as written. The column's name must say it holds places ("Place", "Rank",
// "Pos.", "Finish", "#"): a code such as a terminal "T1", "T2" is no place. Cells without a digit
// ("CUT", "DNF", "—") are left out of the figure; a cell in any other shape keeps the column text.
//
// Stateless; safe on any thread.
//
// Example:
//   TextRankUnit({"1", "T2", "4", "T5", "7"}, "Place");             // kTiedRankUnit
//   TextRankUnit({"1st", "2nd", "4th (tie)", "6th"}, "Position");   // kTiedRankUnit
//   TextRankUnit({"T1", "T2", "T3"}, "Terminal");                   // "": not named a place
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {

// The unit a number column kept as text carries when its cells are places with tie marks; its
// figure is the place.
inline constexpr std::string_view kTiedRankUnit = "=#";

// kTiedRankUnit when the values of the column named `column_name` are surely places: at least
// three distinct places, at least one with a tie mark, the marks of one kind, ordinal endings
// ("1st") on every place or none, and fewer values left out than a third of all values; ""
// otherwise.
std::string_view TextRankUnit(const std::vector<std::string>& values, std::string_view column_name);

// The RE2 pattern whose first group is the place of a cell read as above.
std::string_view TiedRankPattern();

}  // namespace ks::answer
