#include "answer/reader_slips.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/accents.h"
#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "answer/letter_runs.h"
#include "answer/question_words.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Shorter words are too close to too many others for one slip to say which was meant.
constexpr size_t kShortestTyped = 6;
// A word spelled the other side's way is the same word however short ("color"), but not a word
// of three letters or fewer, where such a change makes another word.
constexpr size_t kShortestRespelled = 4;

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

// True when a slip that turns `typed` into `meant` falls where typing slips fall. One at either
// end of a word more often makes another word: a plural ("winners"), "played" of "player",
// "ration" of "nation". The last two letters swapped ("nickle") make none, nor does a silent
// final "e" left out ("revenu") or the "s" of a plural in "-ies" ("categorie").
// `differing` counts the letters changed in place (2 for a swap).
bool SlipFallsInside(std::string_view meant, std::string_view typed, size_t differing) {
  if (meant.front() != typed.front()) return false;
  if (meant.back() == typed.back() || differing == 2) return true;
  if (meant.size() != typed.size() + 1 || !meant.starts_with(typed)) return false;
  return meant.back() == 'e' || (meant.back() == 's' && typed.ends_with("ie"));
}

// The letters changed in place between two words of one length (2 for a swap), and whether a
// consonant is among them; 0 for words of two lengths.
std::pair<size_t, bool> ChangedLetters(std::string_view meant, std::string_view typed) {
  const auto vowel = [](char c) {
    return std::string_view("aeiouy").find(c) != std::string_view::npos;
  };
  size_t differing = 0;
  bool consonant = false;
  if (meant.size() == typed.size()) {
    for (size_t at = 0; at < meant.size(); ++at) {
      if (meant[at] == typed[at]) continue;
      ++differing;
      consonant = consonant || !vowel(meant[at]) || !vowel(typed[at]);
    }
  }
  return {differing, consonant};
}

// The one takeable word of the vocabulary, or asking word, that `typed` (lower-case letters,
// kShortestTyped or more) is one slip from; empty when there is none, or when any other word is
// as close. A word's take is the most it is taken as in any table.
std::string OnlyWordOneSlipFrom(const Vocab& vocab, std::string_view typed) {
  absl::flat_hash_map<std::string_view, Take> near;
  const auto weigh_word = [&](std::string_view word, Take take) {
    if (!MayBeNear(word, typed) || !OneSlipApart(typed, word)) return;
    Take& entry = near.try_emplace(word, Take::kNo).first->second;
    entry = std::max(entry, take);
  };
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
        weigh_word(word, take);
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
  }
  // The words that say what is asked are meant as often as the data's own ("avarage").
  for (const std::string_view asking : AskingWords()) weigh_word(asking, Take::kColumn);
  // Two words as close leave none the one meant.
  if (near.size() != 1 || near.begin()->second == Take::kNo) return {};
  const std::string meant(near.begin()->first);
  const Take meant_take = near.begin()->second;
  const auto [differing, consonant] = ChangedLetters(meant, typed);
  if (meant_take == Take::kCell && differing == 1 && consonant) return {};
  if (!SlipFallsInside(meant, typed, differing)) return {};
  return meant;
}

// The one word of a column's name that `typed`, a word one letter shorter than kShortestTyped,
// is with two inner neighbouring letters the wrong way round ("yeild" of a column "yield",
// "peice" of "Piece Count"); empty when none or several are. Of a short word only that slip is
// mended: it keeps every letter, where a letter changed, put in or left out often makes
// another word.
std::string ColumnWordSwapped(const Vocab& vocab, std::string_view typed) {
  if (typed.size() + 1 != kShortestTyped) return {};
  std::string meant;
  for (const VTable& table : vocab.Tables()) {
    for (const VColumn& column : table.Columns()) {
      if (column.hidden) continue;
      for (const absl::string_view piece : absl::StrSplit(column.words, ' ', absl::SkipEmpty())) {
        const std::string_view word = ToStd(piece);
        if (word.size() != typed.size() || word == typed) continue;
        bool swapped = false;
        for (size_t at = 1; at + 2 < word.size() && !swapped; ++at) {
          swapped = word[at] == typed[at + 1] && word[at + 1] == typed[at] &&
                    typed.substr(0, at) == word.substr(0, at) &&
                    typed.substr(at + 2) == word.substr(at + 2);
        }
        if (!swapped || meant == word) continue;
        if (!meant.empty()) return {};
        meant = std::string(word);
      }
    }
  }
  return meant;
}

// The plural of the word the plural `typed` is a slip of ("employes" of a column "Employee",
// "expences" of "Expense Type"): the slip is weighed on the singular, so that a plural of
// another kind of word ("smokers" beside a column "Smoke") is never read as the column's. A
// plural in "-ie" ("categorie") is the word in "-y" where the data holds it. Empty when none.
std::string PluralOfSlip(const Vocab& vocab, std::string_view typed) {
  if (typed.size() > 2 && typed.ends_with("ie")) {
    std::string singular = StrCat(typed.substr(0, typed.size() - 2), "y");
    if (VocabularyHolds(vocab, singular)) return singular;
  }
  if (typed.size() <= kShortestTyped || !typed.ends_with("s") || typed.ends_with("ss")) return {};
  const std::string meant = OnlyWordOneSlipFrom(vocab, typed.substr(0, typed.size() - 1));
  return meant.empty() ? meant : Plural(meant);
}

// The spellings of `lower` on the other side of the Atlantic ("colour" of "color", "organizer"
// of "organiser", "canceled" of "cancelled", "center" of "centre"), each one change away.
std::vector<std::string> OtherSpellings(std::string_view lower) {
  std::vector<std::string> out;
  const auto vowel = [](char c) {
    return std::string_view("aeiou").find(c) != std::string_view::npos;
  };
  const auto put = [&](size_t at, size_t length, std::string_view with) {
    out.push_back(StrCat(lower.substr(0, at), with, lower.substr(at + length)));
  };
  for (size_t at = 1; at + 1 < lower.size(); ++at) {
    const std::string_view rest = lower.substr(at);
    const char next = at + 2 < lower.size() ? lower[at + 2] : '\0';
    if (rest.starts_with("our")) put(at, 3, "or");
    if (rest.starts_with("or") && !rest.starts_with("our")) put(at, 2, "our");
    // -ise, -isation, -ising; -yse
    if (rest.starts_with("is") && vowel(next)) put(at, 2, "iz");
    if (rest.starts_with("iz") && vowel(next)) put(at, 2, "is");
    if (rest.starts_with("ys") && next == 'e') put(at, 2, "yz");
    if (rest.starts_with("yz") && next == 'e') put(at, 2, "ys");
    // "cancelled", "travelling", "modeller": a doubled "l" before an ending
    if (rest.starts_with("ll") && vowel(next) && vowel(lower[at - 1])) put(at, 2, "l");
    if (lower[at] == 'l' && lower[at - 1] != 'l' && vowel(lower[at - 1]) &&
        (lower[at + 1] == 'e' || lower[at + 1] == 'i') && next != 'l') {
      put(at, 1, "ll");
    }
    if (rest.starts_with("ence")) put(at, 4, "ense");
    if (rest.starts_with("ense")) put(at, 4, "ence");
  }
  for (const std::string_view ending : {std::string_view("re"), std::string_view("res")}) {
    if (lower.size() > ending.size() + 2 && lower.ends_with(ending)) {
      put(lower.size() - ending.size(), ending.size(), ending.size() == 2 ? "er" : "ers");
    }
  }
  for (const std::string_view ending : {std::string_view("er"), std::string_view("ers")}) {
    if (lower.size() > ending.size() + 2 && lower.ends_with(ending)) {
      put(lower.size() - ending.size(), ending.size(), ending.size() == 2 ? "re" : "res");
    }
  }
  if (lower.ends_with("ogue")) put(lower.size() - 4, 4, "og");
  if (lower.ends_with("og")) put(lower.size() - 2, 2, "ogue");
  if (lower == "grey" || lower == "greys") put(2, 1, "a");
  if (lower == "gray" || lower == "grays") put(2, 1, "e");
  return out;
}

// The one other spelling of `lower` that a table of the vocabulary holds in a name or a cell;
// empty when none does or two do. The data's own spelling of the same word is meant, whether
// or not its column is wholly sampled.
std::string OtherSpellingHeld(const Vocab& vocab, std::string_view lower) {
  std::string held;
  for (const std::string& spelling : OtherSpellings(lower)) {
    if (spelling == held || !VocabularyHolds(vocab, spelling)) continue;
    if (!held.empty()) return {};
    held = spelling;
  }
  return held;
}

// `meant` written in the case `typed` was: all capitals, a capital first, or as it is.
std::string InCaseOf(std::string_view typed, std::string meant) {
  const auto upper = [](char c) { return absl::ascii_isupper(static_cast<unsigned char>(c)); };
  if (std::all_of(typed.begin(), typed.end(), upper)) return absl::AsciiStrToUpper(meant);
  if (upper(typed.front())) meant[0] = absl::ascii_toupper(static_cast<unsigned char>(meant[0]));
  return meant;
}

}  // namespace

bool VocabularyHolds(const Vocab& vocab, const std::string& lower) {
  return std::any_of(vocab.Tables().begin(), vocab.Tables().end(),
                     [&](const VTable& table) { return table.Terms().slip_words.contains(lower); });
}

const std::vector<std::string_view>& AskingWords() {
  static const std::vector<std::string_view> kAskingWords = {
      "average", "many",     "total",   "number",  "median",     "highest", "lowest",
      "largest", "smallest", "maximum", "minimum", "percentage", "which",   "count"};
  return kAskingWords;
}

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
  // The table's own name says what its rows are ("how many female gentoo pengiuns").
  AddWords(table.name, Take::kColumn, seen, lowered);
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
    if (lower.size() >= kShortestRespelled && AllLetters(lower)) unread.insert(lower);
  }
  if (unread.empty()) return false;
  return RewriteLetterRuns(
      question,
      [&](size_t at, size_t end) -> std::optional<std::string> {
        const std::string_view typed = question.substr(at, end - at);
        // A word glued to digits or to a letter outside ASCII is a code or a word not read
        // whole.
        const bool whole = (at == 0 || !Glue(question[at - 1])) &&
                           (end == question.size() || !Glue(question[end]));
        const std::string lower = Lower(typed);
        std::string meant;
        if (whole && unread.contains(lower) && !VocabularyHolds(vocab, lower) &&
            !IsMatchStopWord(lower) && NumberWord(lower).empty() && !IsNameBreakWord(lower)) {
          meant = lower.size() >= kShortestTyped ? OnlyWordOneSlipFrom(vocab, lower)
                                                 : ColumnWordSwapped(vocab, lower);
          if (meant.empty()) meant = PluralOfSlip(vocab, lower);
          if (meant.empty()) meant = OtherSpellingHeld(vocab, lower);
        }
        if (meant.empty()) return std::nullopt;
        notes.push_back(StrCat("“", typed, "” read as “", meant, "”"));
        return InCaseOf(typed, meant);
      },
      fixed);
}

}  // namespace ks::answer::internal
