// File: answer/heading_asides.h
//
// Headings that end in an aside in brackets, on the same line or the next ("Won\n(PG)", "Team
// (Equipo)", "Revenue\n(Thou.\n PLN)"): the aside translates, abbreviates or gives a unit, and
// people ask by the heading's head alone ("which team has the most wins"). The column's loaded
// name keeps the aside's words ("won_pg"), so the head is worked out from the heading the file
// gave.
//
// Example:
//   HeadBeforeAside("Goals Scored\n(GF)");  // "goals scored"
//   HeadBeforeAside("Draft order\nRound");  // "" (no aside in brackets)
#pragma once

#include <string>
#include <string_view>

#include "answer/vocab.h"

namespace ks::answer {

// The words (Words) of `heading` before the one aside in brackets that ends it; empty when the
// heading ends in no such aside, holds other brackets, or has no letter before it.
std::string HeadBeforeAside(std::string_view heading);

// The words of the heading before an aside that restates its figure in another unit, the
// heading's own unit kept: "height ft" of "Height ft (m)", whose cells lead with feet. Empty
// when the heading closes with no such pair of units.
std::string WordsBeforeUnitAside(std::string_view heading);

// The words a column's units are read from (NameUnits): WordsBeforeUnitAside of its heading
// where that is not empty, else the column's own words.
std::string OwnUnitWords(const VColumn& column);

// The head of the heading of column `index` of `table`, when it names that column alone: no
// other column's heading has the same head, and no other column is named by those words.
// Empty otherwise, and when the head is the column's own name as words.
std::string AsideFreeName(const VTable& table, size_t index);

}  // namespace ks::answer
