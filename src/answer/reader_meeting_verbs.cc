// "Who was the last opponent faced", "which team did they face after Leeds": a row of a table of
// games is one meeting with the side its opponent column names, so where the reading shows that
// column at a place among the rows, a verb of meeting ("face", "play", "meet") says only that
// the row is a game against the side shown. A verb said with a negation, or one a column is
// named for ("Played", "Meet"), may ask for more and is left unread, as is one of a column whose
// cells also say where each game was played ("@ Iowa").
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Words of a column's name that say it holds the other side of each game.
constexpr std::array<std::string_view, 9> kOtherSideWords = {"opponent", "opponents", "opposition",
                                                             "opposing", "rival",     "rivals",
                                                             "against",  "versus",    "vs"};

// True when `column` is named for the other side of each game.
bool NamesOtherSide(const VColumn& column) {
  static const RE2 kWord(R"(([a-z]+))");
  const std::string words = Words(column.name);
  re2::StringPiece rest(words), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const std::string_view said(word.data(), word.size());
    if (std::ranges::find(kOtherSideWords, said) != kOtherSideWords.end()) return true;
  }
  return false;
}

// True when a sampled cell of `column` opens with words of where the game was played ("@ Iowa",
// "at Auburn", "vs. Texas"): its cells then say more than the side met, which the question alone
// asks for.
bool MarksWhereGamesWerePlayed(const VColumn& column) {
  static const RE2 kWhere(R"((?i)^\s*(?:(?:at|vs\.?|versus|v\.)\s|@))");
  return std::ranges::any_of(
      column.samples, [](const std::string& cell) { return RE2::PartialMatch(cell, kWhere); });
}

// True when a visible column's name holds a word opening with `stem`: the verb may name it.
bool ColumnNamedForStem(const VTable& table, std::string_view stem) {
  const RE2 opens(StrCat(R"(\b)", stem));
  return std::ranges::any_of(table.Columns(), [&](const VColumn& column) {
    return !column.hidden && RE2::PartialMatch(Words(column.name), opens);
  });
}

}  // namespace

void TakeVerbOfMeetingAtPlace(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || !choices.row_place || choices.columns.size() != 1 ||
      !choices.measures.empty() || !choices.groupings.empty()) {
    return;
  }
  const VColumn* shown = table->Column(choices.columns.front());
  if (shown == nullptr || !NamesOtherSide(*shown) || MarksWhereGamesWerePlayed(*shown)) return;
  static const RE2 kNegation(R"(\b(?:not|never|no)\b|n't\b)");
  if (RE2::PartialMatch(road.lowered, kNegation)) return;
  static const RE2 kMeeting(R"(\b((fac|play|meet|met)(?:e|es|ed|ing|s)?)\b)");
  re2::StringPiece rest(road.lowered), verb, stem;
  re2::StringPiece found;
  while (RE2::FindAndConsume(&rest, kMeeting, &verb, &stem)) {
    if (!road.Free(verb)) continue;
    // Two verbs of meeting may each name a game of their own ("faced X after playing Y").
    if (!found.empty()) return;
    // "fac" stands only as "face", "faces", "faced" or "facing".
    if (stem == "fac" && verb == "fac") continue;
    if (ColumnNamedForStem(*table, stem == "met" ? "meet" : std::string_view(stem))) return;
    found = verb;
  }
  if (found.empty()) return;
  road.Take(found);
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(found), found.size()),
                                  "” says only that the row is a game against the ", shown->name,
                                  " shown"));
}

}  // namespace ks::answer::internal
