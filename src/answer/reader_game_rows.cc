// Games, matches and fixtures as the rows of a table of games. A table of a side's games names no
// column "game": each row is one game, told by its home and away sides, or by its date and the
// opponent it was played against. "What was the average attendance for the games in december"
// then asks over the rows, and "which game had the most attendees" names them by their date.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/column_pairs.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The nouns of one game, in the singular; AddNoun reads their plurals too.
constexpr std::array<std::string_view, 3> kGameNouns = {"game", "match", "fixture"};

bool HomeAndAway(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    const std::optional<ColumnPair> pair = PairOf(table, column);
    return pair && !pair->journey && !pair->contest &&
           Words(pair->first->name).find("home") != std::string::npos;
  });
}

// True when each row is dated and names the side it was played against: a schedule or a list of
// results. A table of records against each opponent has no date, and its rows are opponents.
bool DatedAgainstOpponents(const VTable& table) {
  bool dated = false;
  bool opponent = false;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    dated = dated || HoldsGameDates(column);
    if (column.kind != "text" || column.personal) continue;
    const std::string words = Words(column.name);
    opponent = opponent || words == "opponent" || words == "opponents" || words == "opposition";
  }
  return dated && opponent;
}

// True when a column is headed by the noun or a sampled cell says it ("Game" numbering the
// games, a type column holding "Match"): the noun may then name that column or value.
bool NamedInTable(const VTable& table, std::string_view noun) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    if (Singular(Words(column.name)) == noun || Singular(Lower(column.chat)) == noun) return true;
    return column.kind == "text" &&
           std::any_of(column.samples.begin(), column.samples.end(),
                       [&](const std::string& sample) { return Singular(Lower(sample)) == noun; });
  });
}

}  // namespace

bool HoldsGameDates(const VColumn& column) {
  return column.kind == "date" ||
         (column.kind == "text" && (!column.text_date.empty() || Words(column.name) == "date"));
}

std::vector<Term> GameRowsTerms(const Vocab& vocab, const QuestionText& in_question) {
  std::vector<Term> terms;
  // Cheap test first: telling a table of games scans the columns of every table.
  const auto said = [&](std::string_view noun) {
    return in_question.MayHold(noun) &&
           (in_question.Holds(noun) ||
            in_question.Holds(StrCat(noun, noun == "match" ? "es" : "s")));
  };
  if (std::none_of(kGameNouns.begin(), kGameNouns.end(), said)) return terms;
  for (const VTable& table : vocab.Tables()) {
    if (!HomeAndAway(table) && !DatedAgainstOpponents(table)) continue;
    for (const std::string_view noun : kGameNouns) {
      if (said(noun) && !NamedInTable(table, noun)) AddNoun(table, noun, terms);
    }
  }
  return terms;
}

bool GamesNounOfColumns(const VTable& table, std::string_view word) {
  const std::string singular = Singular(Lower(word));
  if (std::find(kGameNouns.begin(), kGameNouns.end(), singular) == kGameNouns.end()) return false;
  const std::vector<std::string> name = TableNameWords(table);
  return std::none_of(name.begin(), name.end(),
                      [&](const std::string& part) { return Singular(part) == singular; });
}

}  // namespace ks::answer::internal
