// File: answer/idle_words.h
//
// Words people add to an everyday question that the reading needs none of: adverbs of state
// ("how many tickets are still pending", "how much did Engineering actually spend") and the
// verb by which the table's one kind of record comes about ("how many employees joined after 2020",
// "how many claims were filed in May 2024", "which employee claimed the most money"). A question is
// read without them only when its reading as typed left exactly those words over, and that reading
// is kept only when it is whole (KeepsWithoutIdleWords). Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

struct IdleWordsDropped {
  std::string text;  // the whole question without the idle words
  std::string note;  // which words were passed over, for the card
  // The stems of the verbs of records coming about among them ("join" of "joined"). Such a verb
  // is passed over only on a table with one date column (with "Hire Date" and "Exit Date" it
  // picks one), not named for another event ("Date of Birth"), and no other column named for
  // the verb ("joined conference").
  std::vector<std::string> record_stems;
};

// The question without its idle words, when `parsed` (its reading as typed) is not whole and
// left only idle words over; nullopt otherwise.
std::optional<IdleWordsDropped> WithoutIdleWords(std::string_view question, const Parsed& parsed);

// True when `parsed`, the reading of `dropped.text` over `vocab`, is whole and, for a verb of
// records, over a table it may be passed over on (see record_stems).
bool KeepsWithoutIdleWords(const Vocab& vocab, const IdleWordsDropped& dropped,
                           const Parsed& parsed);

}  // namespace ks::answer::internal
