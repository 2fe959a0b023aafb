// File: answer/engine/counted_noun_held.h
//
// A reading that counted a plural as the table's rows though the file's own name calls them
// otherwise ("how many chevrolets" over cars.csv, Parsed::rows_counted_as) was sure of it only
// from the sampled cells. Before it is answered the engine asks the source whether any text
// column holds the word in a cell, one bounded query a column: where one does ("chevrolet
// chevelle malibu"), the word names some rows by their cells, not all of them, and the
// reading goes no further than a question with no sure reading. A table of more text cells
// than one look-up reads, or a source that does not answer, leaves it unsure too.
//
// Stateless; safe on any thread.
//
// Example:
//   const std::string why = CountedNounHeld(ctx, *opened.source, *vocab, user, parsed);
//   if (!why.empty()) decline(why);
#pragma once

#include <string>

#include "answer/reader.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/plugin.h"
#include "store/users.h"

namespace ks::answer {

// A sentence on why the plural `parsed` counted as the rows may name only some of them, or ""
// when no text cell holds it (or the reading counted no such plural). Personal columns are
// asked only for one who may see personal values; for anyone else a table with a personal text
// column leaves the plural unsure.
std::string CountedNounHeld(const Context& ctx, const plugin::Source& source, const Vocab& vocab,
                            const store::User* user, const Parsed& parsed);

}  // namespace ks::answer
