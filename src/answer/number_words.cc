/*
 * Translates between number words and their values by scanning or indexing two small constant
 * tables. The cardinal table pairs each word with its value because the values jump after twenty;
 * the ordinal table needs no values, since position gives them. The returned words are views of
 * string literals and stay valid for the whole run.
 */
#include "answer/number_words.h"

#include <array>
#include <utility>

namespace ks::answer {
namespace {

// Each value stands once, so CardinalWord gives back the same word CardinalWordValue reads. 21 has
// no entry and yields an empty view.
constexpr std::array<std::pair<std::string_view, int>, 29> kCardinals = {{
    {"zero", 0},     {"one", 1},      {"two", 2},        {"three", 3},     {"four", 4},
    {"five", 5},     {"six", 6},      {"seven", 7},      {"eight", 8},     {"nine", 9},
    {"ten", 10},     {"eleven", 11},  {"twelve", 12},    {"thirteen", 13}, {"fourteen", 14},
    {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19},
    {"twenty", 20},  {"thirty", 30},  {"forty", 40},     {"fifty", 50},    {"sixty", 60},
    {"seventy", 70}, {"eighty", 80},  {"ninety", 90},    {"hundred", 100},
}};

// Indexed by value less one.
constexpr std::array<std::string_view, 20> kOrdinals = {
    "first",     "second",    "third",       "fourth",     "fifth",      "sixth",      "seventh",
    "eighth",    "ninth",     "tenth",       "eleventh",   "twelfth",    "thirteenth", "fourteenth",
    "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth"};

}  // namespace

std::optional<int> CardinalWordValue(std::string_view word) {
  for (const auto& [said, value] : kCardinals) {
    if (said == word) return value;
  }
  return std::nullopt;
}

std::optional<int> OrdinalWordValue(std::string_view word) {
  for (size_t index = 0; index < kOrdinals.size(); ++index) {
    // "third" stands at index 2 and so is worth 3.
    if (kOrdinals[index] == word) return static_cast<int>(index) + 1;
  }
  return std::nullopt;
}

std::string_view CardinalWord(int value) {
  for (const auto& [said, worth] : kCardinals) {
    if (worth == value) return said;
  }
  return {};
}

std::string_view OrdinalWord(int value) {
  // The range is checked before the cast: 0 less one as a size_t would wrap to a huge index.
  if (value < 1 || value > static_cast<int>(kOrdinals.size())) return {};
  return kOrdinals[static_cast<size_t>(value) - 1];
}

}  // namespace ks::answer
