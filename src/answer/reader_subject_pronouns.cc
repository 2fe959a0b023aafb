// Words that stand for the one subject a table is about: over a player's career by season, a
// singer's releases or an actor's roles, "he", "her", "this player" or "the band" name whoever
// the whole table is the record of, and add no condition. Taken only where no column could
// name the one meant (a Player, Name, Driver or Customer column), and where the noun after
// "this" or "the" names no column and no cell. Anywhere else they stay and the question is
// left unread.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the column could name a person a pronoun stands for: the rows' own doers (a
// player, a winner, a customer), or personal details that make the rows people. Those whom
// the subject meets (a partner, an opponent, a co-star) are someone else and do not count.
bool NamesDoers(const VColumn& column) {
  static const RE2 kDoers(
      R"(\b(?:names?|surname|player|players|candidate|candidates|driver|drivers|rider|riders|)"
      R"(athlete|athletes|jockey|trainer|nominee|nominees|actor|actors|actress|artist|artists|)"
      R"(person|people|member|members|coach|manager|captain|winner|winners|champion|champions|)"
      R"(runner up|finalist|medalist|medallist|gold|silver|bronze|scorer|scorers|boxer|fighter|)"
      R"(wrestler|swimmer|runner|skater|golfer|cyclist|recipient|recipients|author|authors|)"
      R"(director|directors|singer|singers|performer|performers|host|hosts|presenter|writer|)"
      R"(composer|producer|starring|cast|musician|owner|owners|employee|employees|staff|agent|)"
      R"(assignee|assigned|customer|customers|client|clients|user|users|student|students|)"
      R"(patient|patients|teacher|contact|salesperson|seller|buyer|rep|representative|holder|)"
      R"(incumbent|leader|president|minister|mayor|governor|chairman|inductee|honoree|pilot|)"
      R"(king|queen|monarch|ruler|emperor|senator|architect|designer|commander|officer|)"
      R"(successor|predecessor|replaced by|outgoing|incoming|(?:1st|2nd|3rd|first|second|third) )"
      R"(place|band|bands|ship|ships|vessel|boat|horse|horses|gender|sex|who)\b)");
  return !column.hidden && RE2::PartialMatch(Words(column.name), kDoers);
}

bool TableNamesDoers(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), NamesDoers);
}

// True when a column of the table names `noun` in its name or holds it in a sampled cell: the
// noun then says which rows or which column, not the table's subject.
bool TableSaysNoun(const VTable& table, std::string_view noun) {
  const std::string word = StrCat(" ", noun);
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (Contains(StrCat(" ", Words(column.name), " "), word)) return true;
    return std::any_of(column.samples.begin(), column.samples.end(),
                       [&](const std::string& cell) { return Contains(Lower(cell), noun); });
  });
}

// "he", "she", "his", "her", "him": free where no earlier step read it as a named value's.
void TakePronouns(Road& road) {
  static const RE2 kPronoun(R"(\b(he|she|his|her|hers|him|himself|herself)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece pronoun;
  while (RE2::FindAndConsume(&rest, kPronoun, &pronoun)) {
    road.TakeIfFree(pronoun);
  }
}

// "this player", "the band", "this person's": a noun of one person or group, after a word that
// points at the one the table is about.
void TakeSubjectNouns(Road& road, const VTable& table) {
  static const RE2 kSubject(
      R"(\b((?:this|the|that)\s+(player|person|athlete|competitor|racer|driver|rider|artist|)"
      R"(singer|band|actor|actress|director|musician|boxer|wrestler|fighter|swimmer|runner|)"
      R"(golfer|skater|cyclist|author|writer)(?:'s|’s)?)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece phrase, noun;
  while (RE2::FindAndConsume(&rest, kSubject, &phrase, &noun)) {
    const auto [start, end] = road.SpanOf(phrase);
    if (!road.Free(start, end) ||
        TableSaysNoun(table, std::string_view(noun.data(), noun.size()))) {
      continue;
    }
    road.Take(start, end);
  }
}

}  // namespace

void TakeWordsOfTableSubject(Road& road, const VTable* table) {
  if (table == nullptr || TableNamesDoers(*table)) return;
  TakePronouns(road);
  TakeSubjectNouns(road, *table);
}

}  // namespace ks::answer::internal
