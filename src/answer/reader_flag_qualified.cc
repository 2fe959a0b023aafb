// A yes or no column named by its noun with a word before it that qualifies the noun ("had a
// speed limit" over a column limit, "with a night shift" over shift): the word says what kind the
// thing is, which the table does not tell apart, so the flag alone answers.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_flags.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

namespace {

// Words before a noun that pick out which or how much of it, not what kind it is: "their
// limit", "more loans", "the lowest limit" say something a flag does not.
bool PicksOutRatherThanQualifies(std::string_view word) {
  static constexpr std::string_view kPicking[] = {
      "the",   "this",   "that",    "these",  "those",   "their",  "his",     "her",  "its",
      "our",   "your",   "my",      "some",   "every",   "each",   "more",    "less", "fewer",
      "most",  "least",  "much",    "many",   "few",     "other",  "another", "same", "higher",
      "lower", "larger", "smaller", "bigger", "greater", "longer", "shorter", "only", "one",
      "two",   "not",    "new",     "old",    "first",   "last",   "next",    "own"};
  return word.ends_with("est") ||
         std::find(std::begin(kPicking), std::end(kPicking), word) != std::end(kPicking);
}

// True when `word` is a word of some column's name or one of its sampled cells: said before the
// flag's noun it may name that column or keep that value, not qualify the noun.
bool TableHoldsWord(const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  for (const VColumn& column : table.Columns()) {
    const std::string name = Words(column.name);
    size_t at = 0;
    while (at <= name.size()) {
      size_t end = name.find(' ', at);
      if (end == std::string::npos) end = name.size();
      const std::string_view part = std::string_view(name).substr(at, end - at);
      if (part == word || part == singular) return true;
      at = end + 1;
    }
    for (const std::string& sample : column.samples) {
      const std::string cell = Lower(sample);
      if (cell == word || cell == singular) return true;
    }
  }
  return false;
}

}  // namespace

const VColumn* QualifiedFlagNamed(const VTable& table, const std::vector<std::string>& words) {
  if (words.size() != 2) return nullptr;
  const std::string& qualifier = words.front();
  if (PicksOutRatherThanQualifies(qualifier) || TableHoldsWord(table, qualifier)) return nullptr;
  const std::string noun = Singular(words.back());
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || (Words(column.name) != noun && FlagWords(column) != noun)) continue;
    if (!YesNoCondition(column, true)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

}  // namespace ks::answer::internal
