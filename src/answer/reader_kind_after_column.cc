// A column named by its header and a general noun that says what kind of thing it holds: "the
// approval rating" of approval, "the most common hair colour" of Hair, "which manure class" of
// Manure, "the blood type" of Blood. The noun adds nothing to what the header names, so it is
// read as part of the column's name, where the table gives it no other sense: no column's name
// holds it and no cell is it.
//
// Which nouns may follow depends on what the column holds. A figure may be called a rating, a
// score or a level ("the risk score"); a column of kinds, whose values repeat from row to row,
// may be called a colour, a class, a type, a status ("marital status"). After a column of names
// the same noun names something else ("the ship class" is no ship's name), and after a figure
// a class or a band is a range of its values, so those stay unread.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/everyday_column_names.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Nouns a figure may be called by without changing which figure it is, each saying that the
// figure of a row stands alone: a rating is never added up. A figure's "value" or "amount" is
// left to the readings of having one ("with a JPY value").
bool NamesALevel(std::string_view noun) {
  static const absl::flat_hash_set<std::string_view> kNouns = {"rating", "ratings", "score",
                                                               "scores", "level",   "levels"};
  return kNouns.contains(noun);
}

// Nouns a column of kinds may be called by without changing which column it is (each in the
// singular, as NounsSaid gives them).
bool NamesAKind(std::string_view noun) {
  static const absl::flat_hash_set<std::string_view> kNouns = {
      "colour", "color",  "class", "category", "type", "kind",
      "group",  "status", "grade", "band",     "level"};
  return kNouns.contains(noun);
}

// A text column whose values repeat from row to row, each standing for a kind the rows are of,
// not for one thing each. Unknown counts say nothing, so they do not pass.
bool HoldsKinds(const VTable& table, const VColumn& column) {
  constexpr int64_t kRowsPerKind = 2;
  return column.kind == "text" && column.distinct > 0 && table.rows > 0 &&
         column.distinct * kRowsPerKind <= table.rows;
}

// True when `noun` may follow `column`'s name and still name it alone.
bool FitsColumn(const VTable& table, const VColumn& column, std::string_view noun) {
  if (column.hidden || column.role == "id") return false;
  // "The year level", "the year group": a year of school, not of the calendar.
  if (column.kind == "number") return NamesALevel(noun) && !KeptYearNumber(table, column);
  if (column.kind == "bool") return noun == "status";
  return NamesAKind(noun) && HoldsKinds(table, column);
}

// The free word of letters right after byte `end` and one blank; empty when none stands there.
std::string_view WordAfter(std::string_view lowered, size_t end) {
  if (end + 1 >= lowered.size() || lowered[end] != ' ') return {};
  size_t stop = end + 1;
  while (stop < lowered.size() && absl::ascii_isalpha(static_cast<unsigned char>(lowered[stop]))) {
    ++stop;
  }
  if (stop < lowered.size() && (absl::ascii_isalnum(static_cast<unsigned char>(lowered[stop])) ||
                                lowered[stop] == '_' || lowered[stop] == '-')) {
    return {};
  }
  return lowered.substr(end + 1, stop - end - 1);
}

// The last word of the bytes [start, end) of `lowered`.
std::string_view LastWord(std::string_view lowered, size_t start, size_t end) {
  size_t from = end;
  while (from > start && absl::ascii_isalpha(static_cast<unsigned char>(lowered[from - 1]))) {
    --from;
  }
  return lowered.substr(from, end - from);
}

// True when the table gives the noun a sense of its own: a word of a column's name, or of a cell.
bool TableSaysNoun(const VTable& table, std::string_view noun) {
  const KnownTableWords& known = table.Terms().known_words;
  const std::string said(noun);
  const std::string singular = Singular(noun);
  return known.column_words.contains(singular) || known.cell_words.contains(singular) ||
         known.column_words.contains(said) || known.cell_words.contains(said) ||
         AnyColumnHoldsWord(table, noun) || AnyColumnHoldsWord(table, singular);
}

// True when `words` stand in the question as whole words, in the singular or a plural
// ("hair categories" of "hair category").
bool SaidInQuestion(std::string_view lowered, std::string_view words) {
  if (!WordIndex(lowered, words).empty()) return true;
  if (!words.ends_with('y')) return false;
  const std::string plural = StrCat(words.substr(0, words.size() - 1), "ies");
  return !WordIndex(lowered, plural).empty();
}

// The nouns of both lists that stand in the question, each once, in the singular.
std::vector<std::string_view> NounsSaid(std::string_view lowered) {
  static const RE2 kNoun(
      R"(\b(rating|score|level|colou?r|class|categor(?:y|ie)|type|kind|group|status|grade|band)(?:s|es)?\b)");
  std::vector<std::string_view> nouns;
  re2::StringPiece rest(lowered.data(), lowered.size()), noun;
  while (RE2::FindAndConsume(&rest, kNoun, &noun)) {
    std::string_view said(noun.data(), noun.size());
    if (said == "categorie") said = "category";
    if (std::find(nouns.begin(), nouns.end(), said) == nouns.end()) nouns.push_back(said);
  }
  return nouns;
}

}  // namespace

std::vector<Term> KindAfterColumnTerms(const Road& road, const std::vector<Term>& found) {
  std::vector<Term> terms;
  // Tested first: most questions say none of these nouns.
  const std::vector<std::string_view> nouns = NounsSaid(road.lowered);
  if (nouns.empty()) return terms;
  for (const Term& term : found) {
    const VColumn* column = term.col;
    if (column == nullptr || term.table == nullptr ||
        (term.kind != "column" && term.kind != "measure")) {
      continue;
    }
    for (const std::string_view noun : nouns) {
      if (!FitsColumn(*term.table, *column, noun)) continue;
      std::string said = StrCat(term.words, " ", noun);
      const bool known = std::any_of(terms.begin(), terms.end(), [&](const Term& other) {
        return other.col == column && other.words == said;
      });
      if (known || !SaidInQuestion(road.lowered, said) || TableSaysNoun(*term.table, noun)) {
        continue;
      }
      Term named = term;
      named.words = std::move(said);
      terms.push_back(std::move(named));
    }
  }
  return terms;
}

bool CalledALevelByItsNoun(const Road& road, const VColumn& column, const Measure& measure) {
  if (measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty()) return false;
  const std::vector<std::string> own = absl::StrSplit(column.words, ' ', absl::SkipEmpty());
  return std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
    if (figure.column != measure.column || figure.end > road.lowered.size() ||
        figure.start >= figure.end) {
      return false;
    }
    // The noun is read within the figure's term ("approval rating"), or right after it where
    // another reading left it.
    std::string_view noun = LastWord(road.lowered, figure.start, figure.end);
    if (!NamesALevel(noun)) noun = WordAfter(road.lowered, figure.end);
    // A noun of the column's own name says nothing the name did not ("water level").
    return NamesALevel(noun) && std::find(own.begin(), own.end(), Singular(noun)) == own.end();
  });
}

}  // namespace ks::answer::internal
