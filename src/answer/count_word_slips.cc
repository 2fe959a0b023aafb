#include "answer/count_word_slips.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "answer/irregular_plurals.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A word of the question: its bytes in the question and its lower-case letters.
struct TypedWord {
  size_t start = 0;
  size_t end = 0;
  std::string lower;
};

std::vector<TypedWord> LetterWords(std::string_view question) {
  std::vector<TypedWord> words;
  for (const LetterRun& run : LetterRuns(question)) {
    words.push_back(
        TypedWord{.start = run.start,
                  .end = run.end,
                  .lower = AsciiLower(question.substr(run.start, run.end - run.start))});
  }
  return words;
}

// The verbs that may follow "there" or the counted noun in a question of how many.
bool CountVerb(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kVerbs = {
      "is",   "are", "was",  "were",  "be",  "been",  "being", "have",  "has",    "had",   "do",
      "does", "did", "will", "would", "can", "could", "may",   "might", "should", "shall", "must"};
  return kVerbs.contains(word);
}

// A past participle as people type one for a passive count ("awarded", "held"): "where" cannot
// open a clause before it, which would need its own subject.
bool PastParticiple(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kIrregular = {
      "held",  "won", "built", "sold",  "made",    "given", "taken", "seen",
      "born",  "run", "shown", "known", "written", "drawn", "lost",  "left",
      "found", "set", "hit",   "put",   "kept",    "sent"};
  constexpr size_t kShortestRegular = 5;  // "aired", not "red" or "bed"
  return kIrregular.contains(word) || (word.size() >= kShortestRegular && word.ends_with("ed"));
}

// Nouns whose plural is not the singular with an "s", or that are plural as they stand ("genera"
// is no "generas"): no slip of a missing "s" is read in them.
bool NoRegularPlural(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kNouns = {
      "people",   "persons", "men",   "women",       "children", "staff",     "police", "personnel",
      "crew",     "data",    "media", "sheep",       "fish",     "deer",      "series", "species",
      "aircraft", "cattle",  "info",  "information", "money",    "equipment", "news",   "of",
      "more",     "much",    "times", "other",       "others",   "different", "total",  "the",
      "these",    "those",   "such",  "each",        "every",    "all",       "few",    "many"};
  return kNouns.contains(word) || IrregularPluralForm(word);
}

// `meant` with the first letter's case of `typed`.
std::string InCaseOf(std::string_view typed, std::string meant) {
  if (!typed.empty() && !meant.empty() &&
      absl::ascii_isupper(static_cast<unsigned char>(typed[0]))) {
    meant[0] = absl::ascii_toupper(static_cast<unsigned char>(meant[0]));
  }
  return meant;
}

// Words of a question's grammar as people often misspell them, each with the word meant. None is
// a word of English, so none can be meant as typed.
constexpr std::pair<std::string_view, std::string_view> kMisspelt[] = {
    {"wer", "were"},          {"recieve", "receive"},     {"recieved", "received"},
    {"recieves", "receives"}, {"recieving", "receiving"}, {"occured", "occurred"},
    {"untill", "until"},      {"whcih", "which"},         {"teh", "the"},
    {"accross", "across"}};

// Everyday words of questions that a letter left out inside them leaves unread ("wht",
// "befre"). Each word's forms so short are no word of English but those in kShortWords. A word
// short of its first or last letter often is one ("produce" of "produced"), so those are not
// read as slips.
constexpr std::string_view kEverydayWords[] = {
    "what",      "which",   "were",    "before",   "after",   "between",   "during",  "other",
    "total",     "number",  "league",  "building", "points",  "departing", "leaving", "arriving",
    "departure", "arrival", "highest", "lowest",   "largest", "smallest",  "biggest", "average"};
constexpr std::string_view kShortWords[] = {"wee", "pints"};

// True when `typed` is `word` with one of its inner letters left out.
bool InnerLetterShort(std::string_view typed, std::string_view word) {
  if (typed.size() + 1 != word.size() || typed.front() != word.front() ||
      typed.back() != word.back()) {
    return false;
  }
  size_t same = 0;
  while (same < typed.size() && typed[same] == word[same]) ++same;
  return typed.substr(same) == word.substr(same + 1);
}

// The word meant by a slip of typing `typed`; empty when it is none.
std::string_view MeantFor(std::string_view typed) {
  for (const auto& [misspelt, meant] : kMisspelt) {
    if (typed == misspelt) return meant;
  }
  constexpr size_t kShortestSlip = 3;
  if (typed.size() < kShortestSlip ||
      std::find(std::begin(kShortWords), std::end(kShortWords), typed) != std::end(kShortWords)) {
    return {};
  }
  for (const std::string_view word : kEverydayWords) {
    if (InnerLetterShort(typed, word)) return word;
  }
  return {};
}

struct Mend {
  size_t start = 0;
  size_t end = 0;
  std::string meant;
};

}  // namespace

bool MendCountWords(std::string_view question, const std::vector<std::string>& leftover,
                    std::string& fixed, std::vector<std::string>& notes) {
  const auto unread = [&](std::string_view word) {
    return std::any_of(leftover.begin(), leftover.end(),
                       [&](const std::string& left) { return AsciiLower(left) == word; });
  };
  const std::vector<TypedWord> words = LetterWords(question);
  std::vector<Mend> mends;
  for (size_t at = 0; at < words.size(); ++at) {
    const TypedWord& word = words[at];
    if (const std::string_view meant = MeantFor(word.lower); !meant.empty() && unread(word.lower)) {
      mends.push_back(Mend{.start = word.start, .end = word.end, .meant = std::string(meant)});
      continue;
    }
    if (at == 0 || at + 1 == words.size()) continue;
    const std::string& next = words[at + 1].lower;
    if (word.lower == "where" && unread("where")) {
      const bool before_there =
          next == "there" && (at + 2 == words.size() || !CountVerb(words[at + 2].lower));
      if (before_there || PastParticiple(next)) {
        mends.push_back(Mend{.start = word.start, .end = word.end, .meant = "were"});
      }
      continue;
    }
    // "how many song were released", "the number of book written by": the noun counted is
    // meant in the plural, where a verb or a participle of the rows follows it.
    const bool how_many =
        at >= 2 && words[at - 2].lower == "how" && words[at - 1].lower == "many" && CountVerb(next);
    const bool number_of = at >= 2 && words[at - 2].lower == "number" &&
                           words[at - 1].lower == "of" && (CountVerb(next) || PastParticiple(next));
    if ((how_many || number_of) && unread(word.lower) && !NoRegularPlural(word.lower) &&
        !word.lower.ends_with("s")) {
      mends.push_back(Mend{.start = word.start, .end = word.end, .meant = Plural(word.lower)});
    }
  }
  if (mends.empty()) return false;
  std::string out;
  size_t from = 0;
  for (const Mend& mend : mends) {
    const std::string_view typed = question.substr(mend.start, mend.end - mend.start);
    const std::string meant = InCaseOf(typed, mend.meant);
    StrAppend(&out, question.substr(from, mend.start - from), meant);
    notes.push_back(StrCat("“", typed, "” read as “", meant, "”"));
    from = mend.end;
  }
  out.append(question.substr(from));
  fixed = std::move(out);
  return true;
}

}  // namespace ks::answer::internal
