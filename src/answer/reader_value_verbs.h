// File: answer/reader_value_verbs.h
//
// Verbs that say how the rows relate to a value they are kept to ("codes that use the bank code
// DEUT", "in which city is the code X registered"). Internal to the answer area.
#pragma once

#include <vector>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Takes a verb of using, carrying, belonging, naming or being based said right before a text
// value the rows are kept to, or closing a question about such a value, where its subject is
// the rows and it may name no other column (reader_value_verbs.cc). `values` are the value hits
// read: a value said in another form than its cell ("family treatment" of FT) is found there.
void ReadValueVerbs(Road& road, const VTable* table, const std::vector<Hit>& values);

}  // namespace ks::answer::internal
