// A counted plural that the cells of a column of doers say of themselves: an entry list whose
// Entrant cells read "Team Lotus" and "UDT Laystall Racing Team", on several rows each, asked
// "how many teams", counts the entrants, not the drivers' rows; so "how many companies" beside
// locomotives' builders named "... Car Company". A column that is no doer ("Type" of vehicles
// called "Utility Vehicle", "Competition" of "Pan American Games") says what the rows are.
#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// At least this many different cells must carry the word before it is taken as what the
// column's cells are; one cell may hold it by chance ("Team Lotus" among makers).
constexpr size_t kCellsCarryingWord = 2;
// The shortest name of a doer ("owner").
constexpr size_t kShortestDoer = 5;

// True when one of the words of `cell` is `singular` or `plural`.
bool CellHoldsWord(std::string_view cell, std::string_view singular, std::string_view plural) {
  const std::vector<std::string> words = LowerWordsOf(cell);
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return word == singular || word == plural; });
}

// True when the column's name ends in a noun of one who does something ("Builder", "Entrant",
// "Constructor", "Publisher"), whose cells are other things than the rows.
bool NamedForDoers(const VColumn& column) {
  static const absl::flat_hash_set<std::string_view> kNoDoers = {
      "number", "order",     "quarter", "chapter", "center", "centre", "letter", "other",
      "member", "remainder", "error",   "color",   "colour", "floor",  "sector", "factor"};
  const std::vector<std::string> words = LowerWordsOf(Words(column.name));
  if (words.empty()) return false;
  const std::string& last = words.back();
  if (last.size() < kShortestDoer || kNoDoers.contains(last)) return false;
  return last.ends_with("er") || last.ends_with("or") || last.ends_with("ant");
}

}  // namespace

const VColumn* DoersCalledBy(const VTable& table, std::string_view plural) {
  if (table.rows <= 0 || RowWord(plural)) return nullptr;
  const std::string singular = Singular(plural);
  // A file named for the things ("teams.csv") has them for its rows.
  const std::vector<std::string>& named = TableNameWords(table);
  if (std::any_of(named.begin(), named.end(),
                  [&](const std::string& word) { return word == singular || word == plural; })) {
    return nullptr;
  }
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal || column.kind != "text" || column.distinct < 2 ||
        !NamedForDoers(column)) {
      return false;
    }
    const int64_t rows = column.filled >= 0 ? column.filled : table.rows;
    if (column.distinct >= rows) return false;
    const size_t carrying = std::count_if(
        column.samples.begin(), column.samples.end(),
        [&](const std::string& cell) { return CellHoldsWord(cell, singular, plural); });
    return carrying >= kCellsCarryingWord;
  });
}

}  // namespace ks::answer::internal
