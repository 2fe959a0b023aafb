// A figure's column name in brackets after the words that describe it ("life expectancy
// (health)", "average household income (hh_inc)"): the words and the bracket are one name of it,
// so that what is said before them ("average") is said of it. Only the plain words right before
// the bracket are taken, up to a few, none of them a word of aggregation, ranking or counting,
// a stop word, or the name of another column of the table. A bracket that holds anything but a
// whole column name (a unit, an aside) names nothing here.
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

constexpr size_t kMostDescribingWords = 3;

// Words that say what is done with a figure, never what it is.
bool AsksSomethingOfFigure(std::string_view word) {
  static const RE2 kAsking(
      R"((?:average|avg|mean|median|total|sum|overall|combined|highest|lowest|largest|smallest|)"
      R"(biggest|greatest|maximum|minimum|max|min|most|least|fewest|number|count|many|much|)"
      R"(top|bottom|best|worst|per|each|every|by))");
  return RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kAsking);
}

bool NamesAColumn(const VTable& table, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    for (const absl::string_view part : absl::StrSplit(column.words, ' ')) {
      if (std::string_view(part.data(), part.size()) == word) return true;
    }
    return false;
  });
}

}  // namespace

std::vector<Term> DescribedNameTerms(const Road& road) {
  static const RE2 kBracket(R"(\(\s*([a-z][a-z0-9_ ]*[a-z0-9])\s*\))");
  std::vector<Term> terms;
  re2::StringPiece rest(road.lowered), inside;
  while (RE2::FindAndConsume(&rest, kBracket, &inside)) {
    const size_t open = road.lowered.rfind('(', road.OffsetOf(inside));
    const size_t close = road.lowered.find(')', road.OffsetOf(inside)) + 1;
    const std::string said(inside.data(), inside.size());
    // The plain words right before the bracket, nearest first.
    std::vector<size_t> starts;
    size_t at = open;
    while (starts.size() < kMostDescribingWords) {
      while (at > 0 && road.lowered[at - 1] == ' ') --at;
      size_t start = at;
      while (start > 0 &&
             absl::ascii_isalpha(static_cast<unsigned char>(road.lowered[start - 1]))) {
        --start;
      }
      if (start == at || (start > 0 && road.lowered[start - 1] != ' ')) break;
      const std::string_view word = std::string_view(road.lowered).substr(start, at - start);
      if (word.size() < 3 || IsStopWord(word) || AsksSomethingOfFigure(word)) break;
      starts.push_back(start);
      at = start;
    }
    if (starts.empty()) continue;
    for (const VTable& table : road.vocab.Tables()) {
      const VColumn* named = nullptr;
      for (const VColumn& column : table.Columns()) {
        if (!column.hidden && (column.words == said || Lower(column.chat) == said)) named = &column;
      }
      // A text column in brackets names the column of the words before ("birch bros (vendor)"
      // is a vendor): only a figure is described so.
      if (named == nullptr || named->personal || named->kind != "number") continue;
      // The describing words stop at the first that names a column of the table.
      size_t from = open;
      for (const size_t start : starts) {
        const size_t end = road.lowered.find(' ', start);
        if (NamesAColumn(table, std::string_view(road.lowered).substr(start, end - start))) break;
        from = start;
      }
      if (from == open) continue;
      terms.push_back(Term{.words = road.lowered.substr(from, close - from),
                           .kind = named->role == "measure" ? "measure" : "column",
                           .table = &table,
                           .col = named,
                           .from = named->from_dict ? "dictionary" : "user"});
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
