#include "answer/reader_slips.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "answer/accents.h"
#include "answer/ascii.h"
#include "answer/question_words.h"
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

// What a vocabulary word may stand for a slip of: nothing, as a word of a cell only, or as a
// word of a column's name. Cells are names: a vowel of one is often misspelt ("Lestor" for
// "Lester"), but a consonant changed more often makes another name ("Cordova", "Córdoba"), so a
// cell's word is taken for a letter left out, put in or swapped, or a vowel for a vowel.
enum class Take { kNo, kCell, kColumn };
using WordsSeen = absl::flat_hash_map<std::string, Take>;

// True for a byte that glues a run of letters into a code or a word not read whole.
bool Glue(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || absl::ascii_isdigit(byte);
}

// The words typed that may be slips, lower-cased: only a word of the vocabulary that is one of
// them or one slip from one is worth keeping.
using Typed = absl::flat_hash_set<std::string>;

// The typed words as MayBeNear weighs them, laid out once per question: every word of every
// name and sampled cell of the vocabulary is weighed against them.
class NearTyped {
 public:
  explicit NearTyped(const Typed& typed) {
    words_.reserve(typed.size());
    for (const std::string& word : typed) {
      words_.push_back(word);
      shortest_ = std::min(shortest_, word.size());
      longest_ = std::max(longest_, word.size());
      // Typed words are lower-case letters of kShortestTyped or more: both bytes are letters.
      for (const char c : word.substr(0, 2)) lead_[static_cast<unsigned char>(c)] = true;
    }
  }

  // A cheap test that the run `run` (of letters, any case) could be a typed word or one slip
  // from it: its length is within one, and its first two letters meet the typed word's first
  // two in a way one slip allows (a slip after the first letter keeps it; one at it keeps the
  // second, or swaps).
  bool MayBeNear(std::string_view run) const {
    if (run.size() + 1 < shortest_ || run.size() > longest_ + 1) return false;
    const auto lower = [](char c) { return absl::ascii_tolower(static_cast<unsigned char>(c)); };
    const char first = lower(run[0]);
    const char second = run.size() > 1 ? lower(run[1]) : '\0';
    // Each test below needs `first` or `second` to be one of some typed word's first two.
    if (!lead_[static_cast<unsigned char>(first)] && !lead_[static_cast<unsigned char>(second)]) {
      return false;
    }
    return std::any_of(words_.begin(), words_.end(), [&](std::string_view word) {
      if (run.size() + 1 < word.size() || run.size() > word.size() + 1) return false;
      return first == word[0] || second == word[1] || first == word[1] || second == word[0];
    });
  }

 private:
  std::vector<std::string_view> words_;
  size_t shortest_ = std::string_view::npos;
  size_t longest_ = 0;
  std::array<bool, 256> lead_{};
};

// Adds each run of letters of `text` that MayBeNear a typed word, lower-cased with its accents
// folded; a run glued to a digit is part of a code and never takeable. Runs are tested before
// anything is copied.
void AddWords(std::string_view text, Take take, const NearTyped& typed, WordsSeen& seen) {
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
    const std::string_view run = text.substr(at, end - at);
    if (typed.MayBeNear(run)) {
      const bool glued = (at > 0 && Glue(text[at - 1])) || (end < text.size() && Glue(text[end]));
      Take& entry = seen.try_emplace(Lower(run), Take::kNo).first->second;
      entry = std::max(entry, glued ? Take::kNo : take);
    }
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

WordsSeen VocabularyWords(const Vocab& vocab, const Typed& unread) {
  const NearTyped typed(unread);
  WordsSeen seen;
  for (const VTable& table : vocab.Tables()) {
    const bool cells_takeable = std::all_of(
        table.Columns().begin(), table.Columns().end(),
        [](const VColumn& column) { return !TextColumn(column) || WhollySampled(column); });
    for (const VColumn& column : table.Columns()) {
      AddWords(column.name, Take::kColumn, typed, seen);
      AddWords(column.heading, Take::kColumn, typed, seen);
      AddWords(column.chat, Take::kColumn, typed, seen);
      for (const std::string& synonym : column.synonyms)
        AddWords(synonym, Take::kColumn, typed, seen);
      const Take take =
          cells_takeable && TextColumn(column) && WhollySampled(column) ? Take::kCell : Take::kNo;
      for (const std::string& sample : column.samples) AddWords(sample, take, typed, seen);
    }
  }
  return seen;
}

// The one takeable word of `seen` that `typed` is one slip from; empty when there is none, or
// when any other word of `seen` is as close.
std::string OnlyWordOneSlipFrom(const WordsSeen& seen, std::string_view typed) {
  std::string meant;
  Take meant_take = Take::kNo;
  for (const auto& [word, take] : seen) {
    if (!OneSlipApart(typed, word)) continue;
    if (!meant.empty() || take == Take::kNo) return {};
    meant = word;
    meant_take = take;
  }
  if (meant.empty()) return {};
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
  const WordsSeen seen = VocabularyWords(vocab, unread);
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
    if (whole && unread.contains(lower) && !seen.contains(lower) && !IsMatchStopWord(lower) &&
        NumberWord(lower).empty() && !IsNameBreakWord(lower)) {
      meant = OnlyWordOneSlipFrom(seen, lower);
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
