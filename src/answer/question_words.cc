/*
 * Looks words up in fixed tables and offers small helpers to split, join and phrase text. Each
 * table is a function-local static, built on first call and then neither changed nor freed, so
 * concurrent lookups need no lock and views into it last as long as the program. Lookups compare
 * exact bytes, so a word has to be lower case to be found.
 */
#include "answer/question_words.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <string>

#include "answer/number_words.h"

namespace ks::answer {
namespace {

using WordSet = absl::flat_hash_set<std::string_view>;

// The number words read as a figure, with its digits; "one" is not among them.
const absl::flat_hash_map<std::string_view, std::string>& NumberWords() {
  // A number not listed here, such as 13, gets no figure from NumberWord, and MatchTokens then
  // stems its word like any other.
  static constexpr int kValues[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 20, 50, 100};
  static const auto* const words = [] {
    auto* built = new absl::flat_hash_map<std::string_view, std::string>;
    // The keys are views and copy nothing, so the text CardinalWord returns has to outlive the
    // map.
    for (const int value : kValues) built->emplace(CardinalWord(value), std::to_string(value));
    return built;
  }();
  return *words;
}

// Entries must be lower case, and as views they must refer to text that lasts, as string literals
// do.
const WordSet& NameBreakWords() {
  static const auto* const words = new WordSet{
      "i",      "fy",        "q1",       "q2",        "q3",       "q4",     "inr",      "usd",
      "gst",    "cgst",      "sgst",     "igst",      "gstin",    "tds",    "rs",       "rupees",
      "ok",     "january",   "february", "march",     "april",    "may",    "june",     "july",
      "august", "september", "october",  "november",  "december", "jan",    "feb",      "mar",
      "apr",    "jun",       "jul",      "aug",       "sep",      "sept",   "oct",      "nov",
      "dec",    "monday",    "tuesday",  "wednesday", "thursday", "friday", "saturday", "sunday"};
  return *words;
}

// Adding a word here removes it from the tokens of both questions compared. Without a vocabulary,
// "show me the sales" and "sales" both come down to the single token "sale".
const WordSet& MatchStopWords() {
  static const auto* const words =
      new WordSet{"a",    "an",    "the",    "of",    "in",    "on",    "for",   "to",     "by",
                  "per",  "and",   "or",     "with",  "what",  "which", "who",   "whom",   "whose",
                  "how",  "is",    "are",    "was",   "were",  "be",    "been",  "being",  "do",
                  "does", "did",   "done",   "show",  "me",    "tell",  "give",  "please", "our",
                  "we",   "us",    "my",     "i",     "you",   "your",  "it",    "its",    "this",
                  "that", "these", "those",  "there", "their", "them",  "they",  "from",   "at",
                  "as",   "into",  "during", "so",    "can",   "could", "would", "should", "will",
                  "want", "need",  "know",   "about", "have",  "has",   "had",   "get",    "find",
                  "see",  "let",   "just",   "also",  "some",  "any",   "all",   "much",   "many"};
  return *words;
}

}  // namespace

// The view points into the static table, so it stays valid after the call; an empty view means the
// word has no figure.
std::string_view NumberWord(std::string_view word) {
  const auto& words = NumberWords();
  auto it = words.find(word);
  return it == words.end() ? std::string_view() : it->second;
}

bool IsNameBreakWord(std::string_view word) { return NameBreakWords().contains(word); }

bool IsMatchStopWord(std::string_view word) { return MatchStopWords().contains(word); }

// The views point into `text` and must not outlive it. Empty or all-blank text gives an empty
// list.
std::vector<std::string_view> Fields(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  std::vector<std::string_view> out;
  size_t at = text.find_first_not_of(kSpace);
  while (at != std::string_view::npos) {
    // The last word has no space after it, so the search returns npos and the min turns that into
    // the end of the text: in "a b" the ends are 1 and 3.
    const size_t end = std::min(text.find_first_of(kSpace, at), text.size());
    out.push_back(text.substr(at, end - at));
    at = text.find_first_not_of(kSpace, end);
  }
  return out;
}

// The separator goes only between words, so an empty list gives "". Joining the result of Fields
// with one blank turns "a \t b" into "a b".
std::string JoinWords(const std::vector<std::string_view>& words, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += separator;
    out += words[i];
  }
  return out;
}

std::string AggPhrase(std::string_view agg) {
  if (agg == "avg") return "an average";
  if (agg == "count") return "a count";
  if (agg == "sum") return "a total";
  return std::string(agg);
}

}  // namespace ks::answer
