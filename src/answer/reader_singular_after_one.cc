// A thing counted by a figure, said in the singular after a bound of one: "places with more than
// 1 county" over Number of counties beside Principal county, "at least one title". After "one"
// the noun is singular, so it may also be the name of a column of single things (the principal
// county); but a bound of one counts things, which only a figure does, so the noun is read as
// the one number column whose name ends in its plural. Where no number column or more than one
// is named so, the noun is left as it was read.
#include <re2/re2.h>

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The last word of a column's words ("counties" of "number of counties").
std::string_view LastWord(std::string_view words) {
  const size_t space = words.rfind(' ');
  return space == std::string_view::npos ? words : words.substr(space + 1);
}

// The one visible number column whose name ends in the plural of `noun`; null when none or
// several do.
const VColumn* FigureCountingNoun(const VTable& table, std::string_view noun) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "number" || column.role == "id") continue;
    const std::string_view last = LastWord(column.words);
    if (last == noun || Singular(last) != noun) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

}  // namespace

void ReadSingularCountedAfterOne(Road& road, const VTable* table, std::vector<Hit>& accepted,
                                 std::vector<Hit>& columns, std::deque<Term>& made) {
  static const RE2 kBoundOfOne(
      R"(\b(?:(?:no|not)\s+more\s+than|more\s+than|greater\s+than|fewer\s+than|less\s+than|)"
      R"(over|above|under|below|at\s+least|at\s+most|exactly|only)\s+(?:1|one)\s+$)");
  static const RE2 kWord(R"([a-z]+)");
  if (table == nullptr) return;
  for (Hit& hit : columns) {
    const VColumn* named = hit.term->col;
    if (named == nullptr || named->kind == "number") continue;
    const std::string_view said = std::string_view(road.lowered).substr(hit.a, hit.b - hit.a);
    if (!RE2::FullMatch(said, kWord) ||
        !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), kBoundOfOne)) {
      continue;
    }
    const VColumn* figure = FigureCountingNoun(*table, said);
    if (figure == nullptr) continue;
    const Term& term = made.emplace_back(Term{.words = std::string(said),
                                              .kind = "column",
                                              .table = table,
                                              .col = figure,
                                              .from = "user"});
    for (Hit& other : accepted) {
      if (other.a == hit.a && other.b == hit.b && other.term == hit.term) other.term = &term;
    }
    hit.term = &term;
    road.out.hints.push_back(StrCat("“", road.question.substr(hit.a, hit.b - hit.a),
                                    "” after a bound of one is what ", figure->name, " counts"));
  }
}

}  // namespace ks::answer::internal
