// File: answer/ordinal_places.h
//
// Places a file writes as ordinals ("1st", "4th", "18th (h)") stay text: "who finished 3rd"
// finds the cell as written. Yet such a place counts from the top, so its best is its smallest
// leading number and its worst its largest. WrittenAsOrdinalPlaces tells whether a text column's
// sampled cells are surely such places; OrdinalPlaceNumberSql writes the leading number of a cell,
// NULL for a cell without one ("DNF", "—"), so that SQL ranks the rows by it.
//
// Stateless; safe on any thread.
//
// Example:
//   WrittenAsOrdinalPlaces(column);  // true for Place holding "4th", "20th", "9th (sf)", "—"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/vocab.h"

namespace ks::answer {

// The leading number of a cell written as an ordinal place ("2nd", "9th (sf)"); nullopt for any
// other cell.
std::optional<int> OrdinalPlaceOf(std::string_view cell);

// True for a text column named for places whose sampled cells are the whole column and each
// an ordinal with the right ending, alone or with a bracketed note after it, or a cell without
// a digit; at least three distinct places and fewer cells without one than a third. A cell of
// any other shape ("3-4", "2nd/3rd") leaves the leading number unsure: false.
bool WrittenAsOrdinalPlaces(const VColumn& column);

// The SQL text of the leading number of `quoted_column`'s cells as an integer, NULL for a cell
// not written as an ordinal place.
std::string OrdinalPlaceNumberSql(std::string_view quoted_column);

}  // namespace ks::answer
