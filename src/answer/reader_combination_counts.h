// File: answer/reader_combination_counts.h
//
// Tables whose rows are combinations of a few categories, each with how many things share them
// (class, sex, age, survived, freq; district, group, age, holders, claims). A count of things over
// such a table is the sum of its count column, never the number of rows.
//
// Plain functions over the reading in progress; safe from any thread for different roads.
#pragma once

#include <string_view>
#include <vector>

#include "answer/count_tables.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

// The whole-number columns counting what each row stands for ("freq", "n", "claims",
// "ncases") of a table of counts (CountTableOf); empty when the table is none.
std::vector<const VColumn*> CombinationCountColumns(const VTable& table);

// Reads a count of rows over a table of combinations as the sum of the count column the noun
// counted names ("how many claims", "policy holders" for holders), else of its one column
// named only as a count ("how many men were rejected", "how many people"). The rows named as
// rows, spans of time or a category's values ("how many groups", "how many departments") are
// still counted as rows. With several count columns and none named, the reading is unsure; so
// is a count that names nothing over lines of goods ("how many in the north" beside units),
// whose lines a noun counts ("how many sales").
void ReadCountsOfCombinations(Road& road, const VTable* table);

// Reads "had no cases", "with no claims (at all)" over a table of combinations as the rows whose
// count column named by the noun is 0.
void ReadNoneCounted(Road& road, const VTable* table);

// Reads a word for people right after the words of a share over a table of combinations with
// one count column named only as a count ("what percentage of applicants were rejected", "of
// 1st class passengers") as the noun of its rows, which the count column then adds up.
void ReadPeopleOfShareOfCombinations(Road& road, const VTable* table);

}  // namespace ks::answer::internal
