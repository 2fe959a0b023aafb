// File: files/quality/fuzzy.h
//
// One name written several ways in a text column: spelling variants (equal
// once letter case, runs of white space and end punctuation are set aside)
// and fuzzy groups (near-identical by the Ratcliff/Obershelp ratio, with the
// same runs of digits). Each group proposes one spelling to keep and a map
// from every other spelling to it.
//
// Pure functions; callable from any thread.
//
// Example:
//   auto groups = FuzzyGroups(values);   // "Dr. Reddy's Labs" -> "Dr Reddys Labs"
//   double r = SeqRatio(U"abcd", U"bcde");   // 0.75
#pragma once

#include <absl/container/flat_hash_map.h>

#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks::files::quality {

// Lower-cased, white-space runs as one space, " .,;:-_" trimmed from both ends.
std::string NormaliseForVariants(std::string_view text);

struct VariantResult {
  nlohmann::json summary;                      // {"groups", "rows_to_change", "examples"}
  std::map<std::string, std::string> mapping;  // spelling -> kept spelling
};
// The spelling variants of the values (with repeats, in row order).
VariantResult Variants(std::span<const std::string_view> values);

// Case-folded words of letters, numbers and "_", joined by single spaces.
std::string FuzzyNorm(std::string_view text);

struct FuzzyCoreOf {
  std::string core;    // the words compared, without stop words
  std::string digits;  // the digit runs, joined by U+0000
};
FuzzyCoreOf FuzzyCore(std::string_view text);

struct FuzzyGroup {
  std::string keep;
  std::vector<std::string> variants;  // at most six
  int64_t rows = 0;
  std::map<std::string, std::string> mapping;  // every other spelling -> keep
};
// At most 50 groups, most rows first.
std::vector<FuzzyGroup> FuzzyGroups(std::span<const std::string_view> values);

// The Ratcliff/Obershelp ratio 2M / (|a| + |b|) over code points; 1.0 for two
// empty texts. Not symmetric.
double SeqRatio(std::u32string_view a, std::u32string_view b);
size_t MatchingChars(std::u32string_view a, std::u32string_view b);

// The positions of each character of a text, made once to compare the text with many others.
// As the second text of a comparison, characters of a text of 200 or more that stand in more
// than 1% of it start no match (they may still extend one). The text must outlive the index.
class SeqIndex {
 public:
  explicit SeqIndex(std::u32string_view text);
  std::u32string_view text() const { return text_; }
  // The positions, ascending, of a character that starts matches; null for any other.
  const std::vector<size_t>* Find(char32_t c) const;
  // The characters the two texts have in common, each counted as often as the text holding
  // it fewer times holds it: the most any comparison of the two can match.
  size_t SharedChars(const SeqIndex& other) const;
  // Calls fn(character, its positions) for each distinct character.
  template <class Fn>
  void ForEachChar(Fn&& fn) const {
    for (const auto& [c, at] : positions_) fn(c, at);
  }

 private:
  std::u32string_view text_;
  absl::flat_hash_map<char32_t, std::vector<size_t>> positions_;
  size_t popular_above_ = 0;  // more positions than this make a character popular
  std::vector<std::pair<char32_t, size_t>> counts_;  // by character
};

// SeqRatio(a.text(), b.text()) >= min_ratio. Stops comparing as soon as the ratio cannot be
// reached, so that most pairs of unlike long texts cost little more than a look at them.
bool RatioAtLeast(const SeqIndex& a, const SeqIndex& b, double min_ratio);

}  // namespace ks::files::quality
