// Everyday words for what a question measures, read where the table's headers do not say them:
// a temperature's extreme by how hot or cold it is, when a row started or ended by the verb of
// its start or end column, and a group named by the word its short code begins ("democrats" of
// DEM). Each reads only where one column can be meant; otherwise the words stay unread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// "the hottest temperature in New York", "the coldest record low": a superlative of heat said
// right before the figure (or before "temperature" where one temperature column says that
// extreme, temp_max for the hottest) asks for its largest or smallest value. Only where nothing
// is grouped or ranked.
void ReadTemperatureExtreme(Road& road, const VTable* table);

// "days hotter than 30 degrees", "colder than -5": a bound on the one temperature column, of
// several the one whose header says the high (for hotter) or the low (for colder).
void ReadHeatBound(Road& road, const VTable* table);

// "which monarch started last", "who ended first": the rows ranked by the one start (or end)
// column, the latest or the earliest on top.
void ReadStartOrEndAtEdge(Road& road, const VTable* table, const std::vector<Hit>& nouns);

// "did the stock close above 30": over a table of one traded thing's prices (IsPriceTable) with
// no column naming several, "the stock", "the share", "the index" or "the fund" is that thing.
void TakeTradedThingSubject(Road& road, const VTable* table);

// The column of short upper-case codes ("DEM", "REP") whose name says it holds parties, every
// cell sampled, exactly one of whose codes `word` (lowered) begins, that code put in `code`;
// null otherwise. Only a noun of a party's members is read so ("democrats", "republican"):
// "representatives" begins REP too.
const VColumn* ColumnOfCodeBegun(const VTable& table, std::string_view word,
                                 const std::string** code);

// "how many candidates are democrats": a party member's noun left unread that begins with
// exactly one cell of a column of parties holding only short upper-case codes ("DEM", "REP")
// keeps the rows of that code.
void ReadGroupOfCode(Road& road, const VTable* table);

}  // namespace ks::answer::internal
