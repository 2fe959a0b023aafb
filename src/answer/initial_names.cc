#include "answer/initial_names.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>

#include "answer/vocab.h"
#include "answer/words.h"

namespace ks::answer {
namespace {

constexpr size_t kFewestInitials = 2;
constexpr size_t kMostInitials = 4;
// A table naming this many columns by initials is written so throughout.
constexpr size_t kInitialsThroughout = 3;

// Nouns that name what is measured of a thing: the last word of a figure said in full.
bool MeasureNoun(std::string_view singular) {
  static constexpr std::array<std::string_view, 34> kNouns = {
      "area",     "breadth",  "capacity",    "circumference", "concentration", "count",
      "density",  "depth",    "diameter",    "distance",      "duration",      "frequency",
      "height",   "index",    "length",      "level",         "load",          "mass",
      "pressure", "radius",   "rate",        "ratio",         "score",         "size",
      "speed",    "strength", "temperature", "thickness",     "time",          "velocity",
      "volume",   "weight",   "width",       "yield"};
  return std::find(kNouns.begin(), kNouns.end(), singular) != kNouns.end();
}

// Superlatives, comparatives and adverbs describe, never name ("largest", "only").
bool Describing(std::string_view word) {
  return word.ends_with("est") || word.ends_with("ier") || word.ends_with("ly");
}

bool Negation(std::string_view word) {
  return word == "no" || word == "not" || word == "none" || word == "nor";
}

bool IsNamed(const VColumn& column) {
  return !column.hidden && !column.personal && (column.kind == "text" || column.kind == "number");
}

}  // namespace

bool IsInitialsName(std::string_view name) {
  if (name.size() < kFewestInitials || name.size() > kMostInitials) return false;
  const bool letters = std::all_of(name.begin(), name.end(), [](char c) {
    return absl::ascii_isalpha(static_cast<unsigned char>(c));
  });
  if (!letters) return false;
  const bool capitals = std::all_of(name.begin(), name.end(), [](char c) {
    return absl::ascii_isupper(static_cast<unsigned char>(c));
  });
  const bool vowel = std::any_of(name.begin(), name.end(), [](char c) {
    const char lower = absl::ascii_tolower(static_cast<unsigned char>(c));
    return lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u';
  });
  return capitals || !vowel;
}

InitialNameColumns InitialNameColumnsOf(const VTable& table) {
  InitialNameColumns kept;
  const std::vector<VColumn>& columns = table.Columns();
  for (size_t column_idx = 0; column_idx < columns.size(); ++column_idx) {
    const VColumn& column = columns[column_idx];
    // Loaders write names in lower case; the source's heading keeps its capitals.
    const std::string& written = column.heading.empty() ? column.name : column.heading;
    if (!IsInitialsName(written) || !IsNamed(column)) continue;
    kept.columns.push_back(static_cast<uint32_t>(column_idx));
    kept.initials.push_back(absl::AsciiStrToLower(written));
  }
  kept.throughout = kept.columns.size() >= kInitialsThroughout;
  return kept;
}

bool SaysInitials(std::string_view initials, const std::vector<SaidWord>& words, bool throughout) {
  if (words.size() != initials.size() || words.size() < kFewestInitials) return false;
  for (size_t at = 0; at < words.size(); ++at) {
    const std::string_view text = words[at].text;
    // A word of one letter is an initial itself, not a word said in full.
    if (text.size() < 2 || text.front() != initials[at]) return false;
    if (IsStopWord(text) || Negation(text) || Describing(text)) return false;
  }
  return throughout || MeasureNoun(words.back().singular);
}

}  // namespace ks::answer
