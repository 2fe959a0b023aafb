#include "answer/counted_noun.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <array>
#include <vector>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// The most words of a counted noun: "flight recorder makers".
constexpr size_t kMostNounWords = 3;

struct Word {
  std::string text;   // as typed
  std::string lower;  // in lower case, for the tests below
};

// The words of the question: runs of letters, an apostrophe or a hyphen inside them. Anything
// else (a digit, a sign) is kept as a word of its own that no test below accepts.
std::vector<Word> WordsOf(std::string_view question) {
  std::vector<Word> words;
  size_t at = 0;
  const auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'' || c == '-';
  };
  while (at < question.size()) {
    const char c = question[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == ',' || c == '?' || c == '.' || c == '!' ||
        c == ';' || c == ':') {
      ++at;
      continue;
    }
    size_t end = at + 1;
    if (letter(c)) {
      while (end < question.size() && letter(question[end])) ++end;
    } else {
      while (end < question.size() && question[end] != ' ' && !letter(question[end])) ++end;
    }
    const std::string text(question.substr(at, end - at));
    words.push_back(Word{.text = text, .lower = Lower(text)});
    at = end;
  }
  return words;
}

bool AllLetters(std::string_view word) {
  return !word.empty() &&
         std::all_of(word.begin(), word.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; }) &&
         word.front() != '-' && word.back() != '-';
}

// Words that end a noun phrase or are no noun: verbs of being and doing, pronouns, linking
// words and the words of a period.
bool EndsNoun(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kWords = {
      "is",      "are",       "was",    "were",    "be",    "been",    "being",   "do",
      "does",    "did",       "has",    "have",    "had",   "will",    "would",   "can",
      "could",   "should",    "may",    "might",   "must",  "shall",   "there",   "here",
      "it",      "its",       "they",   "them",    "their", "we",      "our",     "you",
      "your",    "i",         "he",     "she",     "his",   "her",     "this",    "that",
      "these",   "those",     "which",  "who",     "whom",  "whose",   "what",    "where",
      "when",    "why",       "how",    "than",    "then",  "and",     "or",      "but",
      "nor",     "of",        "in",     "on",      "at",    "to",      "for",     "from",
      "with",    "without",   "by",     "per",     "over",  "under",   "into",    "during",
      "since",   "before",    "after",  "between", "among", "about",   "against", "through",
      "across",  "within",    "as",     "if",      "so",    "not",     "no",      "a",
      "an",      "the",       "each",   "every",   "all",   "any",     "some",    "overall",
      "got",     "get",       "gets",   "made",    "make",  "makes",   "took",    "take",
      "takes",   "goes",      "always", "ever",    "never", "yes",     "us",      "ours",
      "yours",   "theirs",    "hers",   "last",    "next",  "whereas", "besides", "towards",
      "perhaps", "sometimes", "until",  "till",    "like",  "both",    "either",  "neither",
      "other",   "others",    "same",   "such",    "only",  "also",    "just"};
  return kWords.contains(word);
}

// Words that turn a count into another figure: different values ("how many different").
bool AsksAnotherFigure(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kWords = {"less", "different", "distinct",
                                                               "unique", "percent"};
  return kWords.contains(word);
}

bool IsPluralNoun(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kIrregular = {
      "people", "men", "women", "children", "mice", "geese", "feet", "teeth", "staff", "police"};
  if (kIrregular.contains(word)) return true;
  return EndsInRegularPlural(word) && !word.ends_with("'s");
}

// The index just after the count words that open at `at`, or 0 when none opens there.
size_t AfterCountWords(const std::vector<Word>& words, size_t at) {
  const auto said = [&](size_t index, std::string_view word) {
    return index < words.size() && words[index].lower == word;
  };
  if (said(at, "how") && said(at + 1, "many")) return at + 2;
  if ((said(at, "number") || said(at, "count")) && said(at + 1, "of")) return at + 2;
  // "Which origin has the most flights": the flights of each origin are counted.
  if (said(at, "most") || said(at, "fewest")) return at + 1;
  return 0;
}

}  // namespace

std::optional<std::string> CountedNoun(std::string_view question) {
  const std::vector<Word> words = WordsOf(question);
  for (size_t at = 0; at < words.size(); ++at) {
    size_t next = AfterCountWords(words, at);
    if (next == 0) continue;
    // "How many more days": the gap of two counts of days.
    if (next < words.size() && (words[next].lower == "more" || words[next].lower == "fewer")) {
      ++next;
    }
    // "How many total games": the games, all of them.
    if (next < words.size() && words[next].lower == "total") ++next;
    // "How many of the days": the rows are still the days.
    if (next < words.size() && words[next].lower == "of") ++next;
    if (next < words.size() && (words[next].lower == "the" || words[next].lower == "these")) {
      ++next;
    }
    std::vector<std::string> noun;
    for (size_t index = next; index < words.size() && noun.size() < kMostNounWords; ++index) {
      const std::string& lower = words[index].lower;
      if (!AllLetters(lower) || EndsNoun(lower) || AsksAnotherFigure(lower)) return std::nullopt;
      noun.push_back(LowerFirst(words[index].text));
      if (IsPluralNoun(lower)) return absl::StrJoin(noun, " ");
    }
    return std::nullopt;
  }
  return std::nullopt;
}

void NameCountedRows(std::string_view question, Choices& choices) {
  if (choices.measures.size() != 1) return;
  Measure& measure = choices.measures.front();
  if (measure.column != "*" || measure.agg != "count" || !measure.name.empty() ||
      measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty()) {
    return;
  }
  if (const std::optional<std::string> noun = CountedNoun(question)) {
    measure.name = "Number of " + *noun;
  }
}

}  // namespace ks::answer
