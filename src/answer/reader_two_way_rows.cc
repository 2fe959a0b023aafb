// Two options set against each other on how many rows each holds, said with the rows' own noun
// after the count word: "which club has more players, Servette or Grasshoppers", "are there
// more players from Servette or from Grasshoppers". A table with no name for its rows does not
// know "players" as theirs, so the reading of two options (ReadWhichOfTwo) finds no figure; the
// noun is the rows' when it names the people a table of people holds or a word of the table's
// own name, as it would be after "how many".
#include "answer/reader_two_way_rows.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/reader_either.h"
#include "answer/reader_either_counts.h"
#include "base/strings.h"

namespace ks::answer::internal {

namespace {

// The one user filter keeping the rows of two text values of one column: the two options.
const Filter* TwoOptions(const Choices& choices) {
  const Filter* found = nullptr;
  for (const Filter& filter : choices.filters) {
    if (filter.op != "in") continue;
    if (found != nullptr) return nullptr;
    found = &filter;
  }
  if (found == nullptr || found->from != "user" || found->values.size() != 2 ||
      !found->values[0].is_string() || !found->values[1].is_string()) {
    return nullptr;
  }
  return found;
}

// True when the free plural at [start, end) names what each row of `table` is: people over a
// table of people, a word of the table's name ("albums" over albums.csv), or a plain noun of the
// only table that no figure may hold, as after "how many".
bool NamesTheRows(const Road& road, const VTable& table, size_t start, size_t end) {
  const std::string_view plural = std::string_view(road.lowered).substr(start, end - start);
  if (PeopleRows(table, plural) || PlainRowNounAt(road, table, start, end)) return true;
  const std::string singular = Singular(plural);
  const std::vector<std::string>& name = TableNameWords(table);
  return std::any_of(name.begin(), name.end(),
                     [&](const std::string& word) { return Singular(word) == singular; });
}

// The bytes of the free plural said right after the one count word ("more players"), when it
// names the rows; nullopt otherwise.
std::optional<std::pair<size_t, size_t>> RowsNounAfterCountWord(const Road& road,
                                                                const VTable& table) {
  static const RE2 kCountWordNoun(R"(\b(?:more|fewer|less)\s+([a-z]{3,}s)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece noun;
  std::optional<std::pair<size_t, size_t>> found;
  while (RE2::FindAndConsume(&rest, kCountWordNoun, &noun)) {
    // Two count words may set two things against each other: neither is sure.
    if (found) return std::nullopt;
    const size_t start = road.OffsetOf(noun);
    found = std::pair{start, start + noun.size()};
  }
  if (!found || !road.Free(found->first, found->second) ||
      !NamesTheRows(road, table, found->first, found->second)) {
    return std::nullopt;
  }
  return found;
}

// Reads the noun after the count word as the rows' and runs `read`, one of the readings of two
// named rows; puts everything back unless that reading then sets the two against each other.
template <class Reading>
void WithRowsNoun(Road& road, const VTable* table, Reading read) {
  if (table == nullptr || road.two_rows_read || !road.out.choices.measures.empty()) return;
  const Filter* options = TwoOptions(road.out.choices);
  if (options == nullptr) return;
  const VColumn* column = table->Column(options->column);
  // Values of one row each would always tie on their rows counted.
  if (column == nullptr || column->kind != "text" || OneRowPerOption(*table, *column)) return;
  const std::optional<std::pair<size_t, size_t>> noun = RowsNounAfterCountWord(road, *table);
  if (!noun) return;
  const Marks taken = road.taken;
  const size_t nouns = road.row_nouns.size();
  const size_t hints = road.out.hints.size();
  road.row_nouns.push_back(*noun);
  road.Take(noun->first, noun->second);
  road.out.hints.push_back(StrCat("“",
                                  road.question.substr(noun->first, noun->second - noun->first),
                                  "” are the rows of ", table->name, ", counted"));
  read();
  if (road.two_rows_read) return;
  road.taken = taken;
  road.row_nouns.resize(nouns);
  road.out.hints.resize(hints);
}

}  // namespace

void ReadRowsOfTwoCounted(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  WithRowsNoun(road, table, [&] { ReadWhichOfTwo(road, table, accepted); });
}

void ReadRowsOfTwoSetAgainst(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  WithRowsNoun(road, table, [&] {
    ReadYesOrNoOfTwo(road, table, accepted);
    if (road.two_rows_read) return;
    // "More or fewer" says no one way that the count word would: the rows counted are the figure
    // set before the reading of either.
    road.out.choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
    ReadEitherOfTwo(road, table, accepted);
    if (!road.two_rows_read) road.out.choices.measures.clear();
  });
}

}  // namespace ks::answer::internal
