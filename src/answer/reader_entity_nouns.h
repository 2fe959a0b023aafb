// File: answer/reader_entity_nouns.h
//
// Terms for the noun a question calls a row's thing by where its column is headed by another
// word: "country" of a NOC column, "competitor" of a Player column, "party" of a "Party/Electoral
// Alliance" column, "team" of the only column of country names. Plain functions over read-only
// inputs; safe to call from any thread.
#pragma once

#include <string_view>
#include <vector>

#include "answer/vocab.h"
#include "answer/words.h"

namespace ks::answer::internal {

// Terms of kind "column", one per noun the question holds and table where exactly one column
// fits the noun and no column is called by the noun itself or holds it as a cell.
std::vector<Term> EntityNounTerms(const Vocab& vocab, const QuestionText& in_question);

// True when the lowered word, singular or plural, is a noun EntityNounTerms reads ("competitors").
bool IsEntityNoun(std::string_view word);

}  // namespace ks::answer::internal
