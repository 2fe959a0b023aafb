// What the flag readers share: the words a yes or no column is named by and the condition that
// keeps its yes (or no) rows, and the passes that read flags said in everyday words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// The flag's name as words, without "is", "has" or "was" before it ("taxi rank" of hasTaxiRank).
std::string FlagWords(const VColumn& column);

// The condition that keeps the rows whose yes or no column says `yes` (or no); nullopt unless
// the column surely holds only such words, both of them among its samples.
std::optional<Filter> YesNoCondition(const VColumn& column, bool yes);

// The one price, cost or fee column named by `word`, or by its participle with `participle`
// ("priced"); null for none or several.
const VColumn* PriceColumnOf(const VTable& table, std::string_view word, bool participle);

// Flags and counts said in everyday words: "marked as prereleases", "flagged as low CO2" (a
// yes or no column by its words, plural or typed with O for 0), "non-prerelease" (the flag
// no), "LTS releases" and "have an LTS codename" over a column of names or "false" (a name
// given), "have only ever had a single version" over a count of versions (one), "priced
// machine types" and "have at least one price" (the price given). A parenthesis said right
// after that restates the same condition is taken with it.
void ReadFlagWords(Road& road, const VTable* table, const std::vector<Hit>& values);

// "currently in beta": before a state kept as a value, "currently" says no more than the value;
// "high (widely available)": plain words in brackets after a kept value gloss what it means.
void PassOverValueGlosses(Road& road, const VTable* table, const std::vector<Hit>& values);

}  // namespace ks::answer::internal
