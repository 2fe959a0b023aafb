// File: answer/engine/sampled_value_elsewhere.h
//
// A condition read from a sampled cell ("lincoln" as the hometown Lincoln) may instead name a
// cell of a text column the reader never saw whole: the names of players, which are never
// sampled, or a column with too many values to sample. "What team is Lincoln on" then answers
// for the wrong rows when a player is called Lincoln. Before such a reading is answered, the
// engine asks the source whether an unsampled text column of the table (at most
// kMaxLookUpColumns of them) holds the condition's value as a whole cell, trimmed and
// lower-cased, a title kept in quotes also without them: one bounded query for all those columns,
// which stops at the first row holding it, and only then a second that settles which column holds
// it first. Where one does, the reading is unsure and goes no further than a question with no sure
// reading. This stands before every answer read by a sampled cell, so it compares cells in their
// plainest form only.
//
// Stateless; safe on any thread.
//
// Example:
//   const std::string why = SampledValueHeldElsewhere(ctx, *opened.source, *vocab, user, parsed);
//   if (!why.empty()) decline(why);
#pragma once

#include <string>

#include "answer/reader.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/plugin.h"
#include "store/users.h"

namespace ks::answer {

// A sentence on which unsampled column also holds a value the complete reading `parsed` kept
// rows by, or "" when none does (or the source cannot be asked). Personal columns are asked
// only for one who may see personal values.
std::string SampledValueHeldElsewhere(const Context& ctx, const plugin::Source& source,
                                      const Vocab& vocab, const store::User* user,
                                      const Parsed& parsed);

}  // namespace ks::answer
