// File: answer/reader_column_name_verbs.h
//
// A verb that says again the name of the column a value keeps the rows to ("how many races did
// Rudd Racing win" over Winning team). Internal to the answer area.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Takes a verb whose stem opens a word of the name of the one column a text value the question
// said keeps the rows to, and of no other column (reader_column_name_verbs.cc).
void ReadVerbOfValueColumn(Road& road, const VTable* table);

// Reads "who <verb>" as the list of the one column whose name the verb's stem opens, when no
// figure or group is read and no other column's name opens so ("who won in 2003" over Winner).
void ReadWhoByColumnVerb(Road& road, const VTable* table);

}  // namespace ks::answer::internal
