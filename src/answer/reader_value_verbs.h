// File: answer/reader_value_verbs.h
//
// Verbs that say how the rows relate to a value they are kept to ("codes that use the bank code
// DEUT", "in which city is the code X registered"). Internal to the answer area.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Takes a verb of using, carrying, belonging, naming or being based said right before a text
// value the rows are kept to, or closing a question about such a value, where its subject is
// the rows and it may name no other column (reader_value_verbs.cc).
void ReadValueVerbs(Road& road, const VTable* table);

}  // namespace ks::answer::internal
