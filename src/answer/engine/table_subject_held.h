// File: answer/engine/table_subject_held.h
//
// A reading that took a name as the one subject the whole table records ("did the bombers
// win", Parsed::table_subject) was sure of it from the sampled cells only. Before it is
// answered the engine asks the source whether any text column holds a word of the name
// anywhere in a cell, one bounded query a column: where one does, the name may pick rows
// ("Jane Doe / Ana Lopez" among the opponents), and the reading goes no further than a question
// with no sure reading. A table of more text cells than one look-up reads, or a source that
// does not answer, leaves it unsure too.
//
// Stateless; safe on any thread.
//
// Example:
//   const std::string why = TableSubjectHeld(ctx, *opened.source, *vocab, user, parsed);
//   if (!why.empty()) decline(why);
#pragma once

#include <string>

#include "answer/reader.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/plugin.h"
#include "store/users.h"

namespace ks::answer {

// A sentence on why the name `parsed` took as the table's subject may not be it, or "" when no
// text column holds a word of it (or the reading took no such name). Personal columns are asked
// only for one who may see personal values; for anyone else a table with a personal text
// column leaves the name unsure.
std::string TableSubjectHeld(const Context& ctx, const plugin::Source& source, const Vocab& vocab,
                             const store::User* user, const Parsed& parsed);

}  // namespace ks::answer
