// File: answer/question_words.h
//
// The fixed word tables of question comparison: number words, the words that never belong to
// a proper name, the words left out of match tokens, and the phrases that name an
// aggregation. Built once on first use and only read afterwards; safe from any thread.
//
// Example:
//   NumberWord("five");        // "5"
//   IsMatchStopWord("which");  // true
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {

// The digits of a number word ("two" to "hundred"; "one" is none), or "" for any other word.
// `word` is lower case.
std::string_view NumberWord(std::string_view word);

// A word that ends a proper name: "fy", currencies and tax words, months and weekdays.
bool IsNameBreakWord(std::string_view word);

// A word left out of match tokens and never read as a polarity noun.
bool IsMatchStopWord(std::string_view word);

// The words of `text` between runs of ASCII white space.
std::vector<std::string_view> Fields(std::string_view text);

// The words joined with `separator`.
std::string JoinWords(const std::vector<std::string_view>& words, std::string_view separator);

// "an average", "a count" or "a total" for "avg", "count" or "sum"; the word itself otherwise.
std::string AggPhrase(std::string_view agg);

}  // namespace ks::answer
