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

// The flag readers' shared steps (reader_flag_words.cc).

// True when the reading holds a filter on the column other than `filter`: the column's words
// cannot then also say this condition.
bool FilteredOtherwise(const Road& road, const VColumn& column, const Filter& filter);

// True when the column's name at [start, end) was read as the column to group by, to list or
// to count the different values of, or left unread; with `start` npos, where it was so read
// anywhere.
bool FreeOrReadAsColumn(const Road& road, const VColumn& column, size_t start, size_t end);

// Drops what the column's name said at [start, end) (anywhere with `start` npos) was read as: a
// grouping, a column listed, or the different values counted, which become the rows counted.
void ForgetColumnRead(Road& road, const VColumn& column, size_t start, size_t end);

// Takes [start, end) as `filter` on `column`, said by the words there, with a hint that the
// rows kept are those whose column `says`.
void KeepCondition(Road& road, const VColumn& column, const Filter& filter, size_t start,
                   size_t end, std::string_view says, bool read_anywhere = false);

// True when some cells of the column may be blank: a negation of its flag cannot say whether
// those are kept.
bool HasBlanks(const VTable& table, const VColumn& column);

// True when a filter keeps one of the words of `said` as a value: read as something else.
bool WordKeptAsValue(const Road& road, std::string_view said);

// "how many survived", "did not survive", "smokers", "non-smokers", "how many died" over a yes or
// no column named by what befell the row (Survived, smoke, death): the verb's forms and its doer
// keep the rows whose flag is yes; negated, or said by the opposite verb, those whose flag is no.
void ReadFlagVerbs(Road& road, const VTable& table);

// "how many deliveries were on time", "how many assets are out of service", "were delivered
// late", "were not billable": a yes or no column's name, or its plain opposite, said of the rows
// keeps those whose flag is yes, or no (reader_flag_phrases.cc).
void ReadFlagPhrases(Road& road, const VTable& table);

// "how many live in the south", "are not in a union", "the average pay in the north": a yes or
// no column named by one word said as the place or kind the rows are in, after "in", "along" or
// "on", keeps the rows whose flag is yes, or no when negated. "work in" or "live in" before a
// value kept ("work in sales") says no more than the value (reader_flag_places.cc).
void ReadFlagAsPlace(Road& road, const VTable& table, const std::vector<Hit>& values);

// "how many children" over an Age column of Child and Adult: a plural that takes no "s" keeps
// the rows of the one text column whose cell is its singular (reader_plural_cells.cc).
void ReadIrregularPluralCells(Road& road, const VTable& table);

// True when a count's question adds up a column named by one event in the singular ("death",
// "birth") whose cells are dates or large whole numbers: they say when it was, which no sum
// counts (reader_event_times.cc).
bool SumsTimeOfEvent(const Road& road, const VTable* table);

// "how many patients have had asthma", "how many rows have no ozone reading": a figure read in
// place of a count of rows ("sum(asthma)") and then taken as a condition leaves the rows
// counted, whose noun the readings of counted rows passed over while the figure was the measure.
void ReadNounOfRowsNowCounted(Road& road, const VTable* table);

// "currently in beta": before a state kept as a value, "currently" says no more than the value;
// "high (widely available)": plain words in brackets after a kept value gloss what it means.
void PassOverValueGlosses(Road& road, const VTable* table, const std::vector<Hit>& values);

// The one yes or no column named by the last of two words when the first qualifies it ("a speed
// limit" over limit): the first names no column and no sampled cell, and picks out no which or
// how much ("their", "more", "the highest"). Null otherwise (reader_flag_qualified.cc).
const VColumn* QualifiedFlagNamed(const VTable& table, const std::vector<std::string>& words);

}  // namespace ks::answer::internal
