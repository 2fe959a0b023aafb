// File: answer/reader_slips.h
//
// A word of the data typed with one slip of the keys: a letter left out ("heath" typed
// "health" holds one too many), one too many, one wrong, or two neighbours the wrong way round
// ("opponenet", "poinrs" of a column "Points"). A long word the reader left unread and that
// names nothing of the vocabulary is read as the one word of a column's name, of a sampled
// cell, or of the words that ask ("avarage"), that it is one slip away from (a cell's word not by a
// consonant changed: "Cordova" is another name than "Córdoba"), and only when no other word is that
// close: a slip that could mean two words is never guessed, nor one at a word's first or last
// letter, which more often makes another word ("played" of a column "Player"), save a silent final
// "e" left out ("revenu"). A plural is weighed by its singular ("employes" of a column "Employee").
// Numbers, codes and short words are never mended. A word spelled the other
// side of the Atlantic's way ("color", "cancelled") is read as the data's spelling of it.
//
// Pure functions over a vocabulary that is only read; any number of threads may call them.
//
// Example:
//   std::string fixed;
//   std::vector<std::string> notes;
//   if (MendSlips(vocab, "who was the first opponenet?", parsed.leftover, fixed, notes)) ...
//   // fixed == "who was the first opponent?", notes == {"“opponenet” read as “opponent”"}
#pragma once

#include <absl/container/flat_hash_map.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer::internal {

// Words that carry what a question asks for ("average", "many", "highest"), in lower case. A
// slip of one is mended as a slip of the data's own words is.
const std::vector<std::string_view>& AskingWords();

// True when `a` becomes `b` by one letter put in, taken out, changed, or two neighbouring
// letters swapped; false when they are equal.
bool OneSlipApart(std::string_view a, std::string_view b);

// True when a table of the vocabulary has the word `lower` in a name or a sampled cell.
bool VocabularyHolds(const Vocab& vocab, const std::string& lower);

// What a word of a table may be meant by a slip as: nothing (a part of a code, or a cell of a
// table not wholly sampled), a word of a cell, or a word of a column's name.
enum class SlipTake : uint8_t { kNo, kCell, kColumn };

// Each word of a table's column names, headings, synonyms and sampled cells, lower-cased with
// its accents folded, and the most it is taken as there. Question-free: the table keeps it
// (TableTerms::slip_words), as every question with a long unread word weighs every word.
using SlipWords = absl::flat_hash_map<std::string, SlipTake>;
SlipWords WorkOutSlipWords(const VTable& table);

// The words of a table's SlipWords long enough to be mended to, by their length and by their
// first letter, and again by their second; each a view of the word the SlipWords hold. A word
// one slip from a typed word is within one letter of its length, and keeps its first letter or
// its second, or swaps them: a typed word is weighed against those few words, not all.
struct SlipNeighbours {
  static constexpr size_t kLetters = 26;
  using Words = std::vector<std::pair<std::string_view, SlipTake>>;
  // by_first[n][l]: the words n letters long whose first letter is 'a' + l.
  std::vector<std::array<Words, kLetters>> by_first;
  // by_second[n][l]: the words n letters long whose second letter is 'a' + l.
  std::vector<std::array<Words, kLetters>> by_second;
};
// REQUIRES: `words` outlives the result.
SlipNeighbours WorkOutSlipNeighbours(const SlipWords& words);

// Writes into `fixed` the question with each of its `leftover` words mended as the header says,
// and a note for each; false, `fixed` untouched, when none is. A cell's word is taken only from
// a column whose samples are all its values, and only from a table whose every text column is
// wholly sampled, since a word not sampled may be typed right. `question` is accent-folded.
bool MendSlips(const Vocab& vocab, std::string_view question,
               const std::vector<std::string>& leftover, std::string& fixed,
               std::vector<std::string>& notes);

}  // namespace ks::answer::internal
