// File: answer/engine/personal_reading.h
//
// The vocabulary a typed question is read against, by who asks it. A personal column (the
// names of people, riders, players) is never sampled and never sent to a model, and its values
// are masked in the results of anyone whose role may not see personal values. For one who may
// see them, the answer a question asks for may stand in such a column ("who is the first
// player listed?", "who scored the most points?"): the reading may show it, group by it and
// order by it. The copy opens no more than that: a personal column still holds no samples, so
// nothing of its values reaches a prompt, a log or the hints of a declined question.
//
// Thread-safe: the opened copies of the vocabularies asked about lately are kept, one per
// vocabulary, and dropped once it is gone.
//
// Example:
//   std::shared_ptr<const Vocab> read_by = VocabReadFor(vocab, user);
//   Parsed parsed = Parse(*read_by, question, calendar);
#pragma once

#include <memory>

#include "answer/vocab.h"
#include "store/users.h"

namespace ks::answer {

// `vocab` itself for one whose role masks personal columns, or when no text column of it is
// personal; else a copy whose personal text columns are marked open to the reading. Personal
// columns of other kinds stay as they are: a phone or identity number is no figure to read.
std::shared_ptr<const Vocab> VocabReadFor(std::shared_ptr<const Vocab> vocab,
                                          const store::User* user);

}  // namespace ks::answer
