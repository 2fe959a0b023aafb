#include "answer/reader_slips.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/accents.h"
#include "answer/ascii.h"
#include "answer/question_words.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Shorter words are too close to too many others for one slip to say which was meant.
constexpr size_t kShortestTyped = 6;

bool AllLetters(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return absl::ascii_isalpha(static_cast<unsigned char>(c));
  });
}

using Take = SlipTake;

// True for a byte that glues a run of letters into a code or a word not read whole.
bool Glue(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || absl::ascii_isdigit(byte);
}

// The words typed that may be slips, lower-cased.
using Typed = absl::flat_hash_set<std::string>;

// Adds each run of letters of `text`, lower-cased with its accents folded; a run glued to a
// digit is part of a code and never takeable. `lowered` is room for one word, reused.
void AddWords(std::string_view text, Take take, SlipWords& seen, std::string& lowered) {
  std::string folded;
  if (MayHoldAccents(text)) {
    folded = FoldAccents(text);
    text = folded;
  }
  size_t at = 0;
  while (at < text.size()) {
    if (!absl::ascii_isalpha(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && absl::ascii_isalpha(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    const bool glued = (at > 0 && Glue(text[at - 1])) || (end < text.size() && Glue(text[end]));
    lowered.assign(text.substr(at, end - at));
    absl::AsciiStrToLower(&lowered);
    auto entry = seen.find(lowered);
    if (entry == seen.end()) entry = seen.emplace(lowered, Take::kNo).first;
    entry->second = std::max(entry->second, glued ? Take::kNo : take);
    at = end;
  }
}

// A text column whose samples are all its values: no cell of it can be typed right yet unseen.
bool WhollySampled(const VColumn& column) {
  return !column.personal && !column.looked_up && !column.samples.empty() && column.distinct >= 0 &&
         column.samples.size() >= static_cast<size_t>(column.distinct);
}

bool TextColumn(const VColumn& column) {
  return column.kind == "text" && column.text_date.empty() && !column.text_number;
}

// True when `vocabulary_word` is `typed` or may be one slip from it: their lengths are within
// one, and their first two letters meet as one slip leaves them (a slip after the first letter
// keeps it; one at it keeps the second, or swaps). A cheap test before OneSlipApart.
bool MayBeNear(std::string_view vocabulary_word, std::string_view typed) {
  if (vocabulary_word.size() + 1 < typed.size() || vocabulary_word.size() > typed.size() + 1 ||
      vocabulary_word.size() < 2) {
    return false;
  }
  const char first = vocabulary_word[0];
  const char second = vocabulary_word[1];
  return first == typed[0] || second == typed[1] || first == typed[1] || second == typed[0];
}

// The place of a lower-case letter in the alphabet; the words weighed are made of such letters
// alone (AddWords, MendSlips).
size_t LetterIndex(char letter) { return static_cast<size_t>(letter - 'a'); }

// True when a table of the vocabulary has the word `lower` in a name or a sampled cell.
bool VocabularyHolds(const Vocab& vocab, const std::string& lower) {
  return std::any_of(vocab.Tables().begin(), vocab.Tables().end(),
                     [&](const VTable& table) { return table.Terms().slip_words.contains(lower); });
}

// The one takeable word of the vocabulary that `typed` (lower-case letters, kShortestTyped or
// more) is one slip from; empty when there is none, or when any other word is as close. A
// word's take is the most it is taken as in any table.
std::string OnlyWordOneSlipFrom(const Vocab& vocab, std::string_view typed) {
  absl::flat_hash_map<std::string_view, Take> near;
  for (const VTable& table : vocab.Tables()) {
    const TableTerms& terms = table.Terms();
    const SlipNeighbours& neighbours =
        terms.slip_neighbours.Get([&] { return WorkOutSlipNeighbours(terms.slip_words); });
    // The words MayBeNear may pass: within one letter of the typed length, their first or
    // second letter one of the typed word's first two. A word whose first letter is one of
    // those is weighed by its first letter alone.
    const auto weigh = [&](const SlipNeighbours::Words& words, bool by_second) {
      for (const auto& [word, take] : words) {
        if (by_second && (word[0] == typed[0] || word[0] == typed[1])) continue;
        if (!MayBeNear(word, typed) || !OneSlipApart(typed, word)) continue;
        Take& entry = near.try_emplace(word, Take::kNo).first->second;
        entry = std::max(entry, take);
      }
    };
    const size_t first = LetterIndex(typed[0]);
    const size_t second = LetterIndex(typed[1]);
    for (size_t length = typed.size() - 1;
         length <= typed.size() + 1 && length < neighbours.by_first.size(); ++length) {
      for (const bool by_second : {false, true}) {
        const auto& letters =
            by_second ? neighbours.by_second[length] : neighbours.by_first[length];
        weigh(letters[first], by_second);
        if (second != first) weigh(letters[second], by_second);
      }
    }
    // Two words as close leave none the one meant, whatever the other tables hold.
    if (near.size() > 1) return {};
  }
  if (near.size() != 1 || near.begin()->second == Take::kNo) return {};
  const std::string meant(near.begin()->first);
  const Take meant_take = near.begin()->second;
  const auto vowel = [](char c) {
    return std::string_view("aeiouy").find(c) != std::string_view::npos;
  };
  size_t differing = 0;  // letters changed in place: 1 for one changed, 2 for a swap
  bool consonant = false;
  if (meant.size() == typed.size()) {
    for (size_t at = 0; at < meant.size(); ++at) {
      if (meant[at] == typed[at]) continue;
      ++differing;
      consonant = consonant || !vowel(meant[at]) || !vowel(typed[at]);
    }
  }
  if (meant_take == Take::kCell && differing == 1 && consonant) return {};
  // A slip at either end of a word more often makes another word than a typing slip: a plural
  // ("winners"), "played" of "player", "ration" of "nation"; the last two letters swapped
  // ("nickle") make none.
  if (meant.front() != typed.front()) return {};
  if (meant.back() != typed.back() && differing != 2) return {};
  return meant;
}

// `meant` written in the case `typed` was: all capitals, a capital first, or as it is.
std::string InCaseOf(std::string_view typed, std::string meant) {
  const auto upper = [](char c) { return absl::ascii_isupper(static_cast<unsigned char>(c)); };
  if (std::all_of(typed.begin(), typed.end(), upper)) return absl::AsciiStrToUpper(meant);
  if (upper(typed.front())) meant[0] = absl::ascii_toupper(static_cast<unsigned char>(meant[0]));
  return meant;
}

}  // namespace

SlipWords WorkOutSlipWords(const VTable& table) {
  SlipWords seen;
  // Most cells and names hold a word or two of their own: room for them up front saves growing
  // the map again and again over a large table.
  size_t texts = 0;
  for (const VColumn& column : table.Columns()) texts += column.samples.size() + 3;
  seen.reserve(texts);
  std::string lowered;
  const bool cells_takeable = std::all_of(
      table.Columns().begin(), table.Columns().end(),
      [](const VColumn& column) { return !TextColumn(column) || WhollySampled(column); });
  for (const VColumn& column : table.Columns()) {
    AddWords(column.name, Take::kColumn, seen, lowered);
    AddWords(column.heading, Take::kColumn, seen, lowered);
    AddWords(column.chat, Take::kColumn, seen, lowered);
    for (const std::string& synonym : column.synonyms) {
      AddWords(synonym, Take::kColumn, seen, lowered);
    }
    const Take take =
        cells_takeable && TextColumn(column) && WhollySampled(column) ? Take::kCell : Take::kNo;
    for (const std::string& sample : column.samples) AddWords(sample, take, seen, lowered);
  }
  return seen;
}

SlipNeighbours WorkOutSlipNeighbours(const SlipWords& words) {
  SlipNeighbours neighbours;
  for (const auto& [word, take] : words) {
    // A typed word is mended only when kShortestTyped letters long, to a word one shorter at
    // the least.
    if (word.size() + 1 < kShortestTyped || !absl::ascii_islower(word[0]) ||
        !absl::ascii_islower(word[1])) {
      continue;
    }
    if (word.size() >= neighbours.by_first.size()) {
      neighbours.by_first.resize(word.size() + 1);
      neighbours.by_second.resize(word.size() + 1);
    }
    neighbours.by_first[word.size()][LetterIndex(word[0])].emplace_back(word, take);
    neighbours.by_second[word.size()][LetterIndex(word[1])].emplace_back(word, take);
  }
  return neighbours;
}

bool OneSlipApart(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.size() > b.size() + 1) return false;
  size_t first = 0;
  while (first < b.size() && a[first] == b[first]) ++first;
  if (a.size() > b.size()) return a.substr(first + 1) == b.substr(first);
  if (first == a.size()) return false;
  if (a.substr(first + 1) == b.substr(first + 1)) return true;
  return first + 1 < a.size() && a[first] == b[first + 1] && a[first + 1] == b[first] &&
         a.substr(first + 2) == b.substr(first + 2);
}

bool MendSlips(const Vocab& vocab, std::string_view question,
               const std::vector<std::string>& leftover, std::string& fixed,
               std::vector<std::string>& notes) {
  Typed unread;
  for (const std::string& word : leftover) {
    const std::string lower = Lower(word);
    if (lower.size() >= kShortestTyped && AllLetters(lower)) unread.insert(lower);
  }
  if (unread.empty()) return false;
  std::string out;
  bool any = false;
  size_t at = 0;
  while (at < question.size()) {
    const auto letter = [&](size_t index) {
      return absl::ascii_isalpha(static_cast<unsigned char>(question[index]));
    };
    if (!letter(at)) {
      out += question[at++];
      continue;
    }
    size_t end = at;
    while (end < question.size() && letter(end)) ++end;
    const std::string_view typed = question.substr(at, end - at);
    // A word glued to digits or to a letter outside ASCII is a code or a word not read whole.
    const bool whole =
        (at == 0 || !Glue(question[at - 1])) && (end == question.size() || !Glue(question[end]));
    const std::string lower = Lower(typed);
    std::string meant;
    if (whole && unread.contains(lower) && !VocabularyHolds(vocab, lower) &&
        !IsMatchStopWord(lower) && NumberWord(lower).empty() && !IsNameBreakWord(lower)) {
      meant = OnlyWordOneSlipFrom(vocab, lower);
    }
    if (meant.empty()) {
      out.append(typed);
    } else {
      out += InCaseOf(typed, meant);
      notes.push_back(StrCat("“", typed, "” read as “", meant, "”"));
      any = true;
    }
    at = end;
  }
  if (any) fixed = std::move(out);
  return any;
}

}  // namespace ks::answer::internal
