// A table named for deaths keeps one row for each person who died: "how many people died in
// Koreatown", "the average age of the victims", "what percentage of those who died were female"
// ask of its rows. The verb of dying said of them, and the nouns of the dead, say only that they
// are the rows. Not where a column is named for the event ("Deaths", "Killed", "Victims"): its
// figure counts them, and the rows are something else.
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Words of a table's name for a death, one person a row. A table of victims or casualties says
// nothing of whether each died.
constexpr std::array<std::string_view, 2> kEventNouns = {"death", "fatality"};
// Words of a column's name that would count or mark the people themselves.
constexpr std::array<std::string_view, 9> kCountingWords = {
    "death", "dead", "died", "killed", "fatality", "casualty", "victim", "toll", "survived"};

bool NamedForPeopleBefallen(const VTable& table) {
  const std::vector<std::string>& words = TableNameWords(table);
  return std::any_of(words.begin(), words.end(), [](const std::string& word) {
    return std::ranges::find(kEventNouns, Singular(word)) != kEventNouns.end();
  });
}

bool ColumnCountsThem(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    // A date of death says when each died, not how many.
    if (column.hidden || column.kind == "date") return false;
    for (const std::string& part : LowerWordsOf(Words(column.name))) {
      if (std::ranges::find(kCountingWords, Singular(part)) != kCountingWords.end()) return true;
    }
    return false;
  });
}

bool RowNounTakenAt(const Road& road, size_t start, size_t end) {
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                     [&](const auto& noun) { return noun.first == start && noun.second == end; });
}

}  // namespace

void ReadPeopleAnEventBefell(Road& road, const VTable* table) {
  if (table == nullptr || !NamedForPeopleBefallen(*table) || ColumnCountsThem(*table)) return;
  // The nouns of those the event befell: each is a row.
  static const RE2 kBefallen(
      R"(\b(victims?|casualt(?:y|ies)|fatalit(?:y|ies)|the\s+dead|the\s+deceased)\b)");
  re2::StringPiece rest(road.lowered), noun;
  while (RE2::FindAndConsume(&rest, kBefallen, &noun)) {
    const size_t start = road.OffsetOf(noun);
    if (road.Free(start, start + noun.size()))
      TakeRowsNoun(road, *table, start, start + noun.size());
  }
  // The verb said of them: "people who died", "those killed", "persons who lost their lives".
  static const RE2 kVerbOfThem(
      R"(\b(people|persons|individuals|victims|those|ones)\s+(?:who\s+|that\s+)?)"
      R"(((?:were\s+|was\s+|had\s+been\s+|have\s+been\s+|got\s+)?(?:killed|died|perished)|lost\s+their\s+lives))"
      R"(\b)");
  rest = re2::StringPiece(road.lowered);
  re2::StringPiece them, verb;
  while (RE2::FindAndConsume(&rest, kVerbOfThem, &them, &verb)) {
    const size_t them_at = road.OffsetOf(them);
    const size_t verb_at = road.OffsetOf(verb);
    const size_t verb_end = verb_at + verb.size();
    if (!road.Free(them_at + them.size(), verb_end)) continue;
    const bool rows_named = RowNounTakenAt(road, them_at, them_at + them.size());
    if (rows_named) {
      road.Take(them_at + them.size(), verb_end);
    } else if (road.Free(them_at, them_at + them.size())) {
      TakeRowsNoun(road, *table, them_at, verb_end);
    }
  }
}

}  // namespace ks::answer::internal
