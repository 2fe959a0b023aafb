// "The largest distance" over stopping-distances.csv (speed, dist): the word both names the
// rows, by the table's name, and says the figure dist in full. Said after a superlative or an
// aggregate it is the figure asked at its extreme or added up, since rows have no largest;
// said alone ("how many distances") it still names the rows.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// Where the words before `at` that are words of the table's name ("stopping" before the
// "distance" of stopping-distances) begin; `at` itself when none stands there.
size_t StartOfNameWordsBefore(const Road& road, const VTable& table, size_t at) {
  static const RE2 kLastWord(R"(([a-z]+)\s+$)");
  const std::vector<std::string>& name = table.Terms().name_words;
  for (;;) {
    re2::StringPiece word;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kLastWord, &word)) {
      return at;
    }
    const std::string_view said(word.data(), word.size());
    const std::string singular = Singular(said);
    const bool of_name = std::ranges::any_of(
        name, [&](const std::string& part) { return part == said || Singular(part) == singular; });
    if (!of_name) return at;
    at = road.OffsetOf(word);
  }
}

}  // namespace

std::optional<size_t> FigureStartAfterExtreme(const Road& road, const VTable& table,
                                              const VColumn& column, size_t start, size_t end,
                                              size_t at) {
  if (column.kind != "number" || column.hidden || column.role == "id" || YearNumber(column) ||
      NumbersInTurn(column)) {
    return std::nullopt;
  }
  // A column named by the rows' noun itself ("season" of seasons) may only number the rows.
  const std::string said = Singular(std::string_view(road.lowered).substr(start, end - start));
  if (said == Singular(Words(column.name))) return std::nullopt;
  // The word just before, "the" passed over: a superlative ("longest", "most") or a word that
  // asks for the figure's extreme, total or mean.
  static const RE2 kBefore(
      R"((?:^|[^a-z])([a-z]+est|most|least|max|maximum|min|minimum|average|mean|median|total|sum)(?:\s+(?:of\s+)?the)?\s+$)");
  // Words in "est" that are no superlatives, and "best", which names no one end of a figure.
  static const RE2 kNoSuperlative(
      R"(interest|forest|guest|request|test|west|rest|best|harvest|contest|protest|quest|chest|nest|pest|vest|zest|arrest|suggest|digest|invest)");
  const size_t named_from = StartOfNameWordsBefore(road, table, at);
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), named_from), kBefore, &word) ||
      RE2::FullMatch(word, kNoSuperlative)) {
    return std::nullopt;
  }
  return named_from;
}

}  // namespace ks::answer::internal
