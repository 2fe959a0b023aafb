// A count of one takes its noun in the singular: "riders with at least one point", "the team
// that won 1 title". Column terms are made from names, which say the plural ("Points",
// "Titles"), so the singular after "one" or "1" is made a term of that column here.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// True when `plural` is a plural of `singular` as English writes it ("points", "matches",
// "entries").
bool PluralOf(std::string_view plural, std::string_view singular) {
  if (plural == std::string(singular) + "s" || plural == std::string(singular) + "es") {
    return true;
  }
  return singular.ends_with('y') &&
         plural == std::string(singular.substr(0, singular.size() - 1)) + "ies";
}

// Adds a term of every number column named by the plural of `said`.
void AddSingularTerms(const Road& road, const std::string& said, std::vector<Term>& terms) {
  for (const VTable& table : road.vocab.Tables()) {
    for (const VColumn& column : table.Columns()) {
      if (column.hidden || column.personal || column.kind != "number" ||
          !PluralOf(column.words, said)) {
        continue;
      }
      const bool known = std::ranges::any_of(
          terms, [&](const Term& term) { return term.col == &column && term.words == said; });
      if (known) continue;
      terms.push_back(Term{.words = said,
                           .kind = column.role == "measure" ? "measure" : "column",
                           .table = &table,
                           .col = &column,
                           .from = column.from_dict ? "dictionary" : "user"});
    }
  }
}

}  // namespace

std::vector<Term> CountOfOneTerms(const Road& road) {
  // "at one point" says when, not how many: it is left to the other readings.
  static const RE2 kOne(R"((?:^|[^\w.,])((?:at\s+)?)(?:1|one)\s+([a-z]{3,})\b)");
  std::vector<Term> terms;
  re2::StringPiece rest(road.lowered), at, noun;
  while (RE2::FindAndConsume(&rest, kOne, &at, &noun)) {
    if (at.empty()) AddSingularTerms(road, std::string(noun.data(), noun.size()), terms);
  }
  return terms;
}

}  // namespace ks::answer::internal
