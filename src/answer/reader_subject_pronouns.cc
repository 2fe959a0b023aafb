// Words that stand for the one subject a table is about: over a player's career by season, a
// singer's releases or an actor's roles, "he", "her", "this player" or "the band" name whoever
// the whole table is the record of, and add no condition. Taken only where no column could
// name the one meant (a Player, Name, Driver or Customer column), and where the noun after
// "this" or "the" names no column and no cell. Likewise "on the album", "in this race" over
// the tracks of one album or the results of one race. Anywhere else they stay and the question
// is left unread.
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

const RE2& PronounPattern() {
  static const RE2 kPronoun(R"(\b(he|she|his|her|hers|him|himself|herself)\b)");
  return kPronoun;
}

const RE2& SubjectNounPattern() {
  static const RE2 kSubject(
      R"(\b((?:this|the|that)\s+(player|person|athlete|competitor|racer|driver|rider|artist|)"
      R"(singer|band|actor|actress|director|musician|boxer|wrestler|fighter|swimmer|runner|)"
      R"(golfer|skater|cyclist|author|writer)(?:'s|’s)?)\b)");
  return kSubject;
}

// "he", "she", "his", "her", "him": free where no earlier step read it as a named value's.
void TakePronouns(Road& road) {
  const RE2& kPronoun = PronounPattern();
  re2::StringPiece rest(road.lowered);
  re2::StringPiece pronoun;
  while (RE2::FindAndConsume(&rest, kPronoun, &pronoun)) {
    road.TakeIfFree(pronoun);
  }
}

// "this player", "the band", "this person's": a noun of one person or group, after a word that
// points at the one the table is about.
void TakeSubjectNouns(Road& road, const VTable& table) {
  const RE2& kSubject = SubjectNounPattern();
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

// True when a column shows the rows may span many of what `noun` names: the dates or years of
// many seasons, the albums or films the rows belong to, the events, venues or dates of many
// contests.
bool RowsSpanMany(const VTable& table, std::string_view noun) {
  static const RE2 kSeasons(R"(\b(?:year|years|yr|season|seasons)\b)");
  static const RE2 kWorks(R"(\b(?:albums?|records?|releases?|discs?|films?|movies?)\b)");
  static const RE2 kContests(
      R"(\b(?:year|years|season|seasons|date|venue|venues|location|races?|competitions?|)"
      R"(tournaments?|championships?|events?|meets?|cups?|league|leagues|elections?)\b)");
  const bool season = noun == "season";
  const bool work = noun == "album" || noun == "film" || noun == "movie";
  const RE2& pattern = season ? kSeasons : work ? kWorks : kContests;
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    return ((season || !work) && column.kind == "date") ||
           RE2::PartialMatch(Words(column.name), pattern);
  });
}

// "on this album", "in the race", "of the season": the one album, race or season the whole
// table is, where no column or cell names such things (a Race column lists many), none shows
// the rows span many (RowsSpanMany), and nothing after the noun makes it part of a longer name
// ("the race time").
void TakeWholeOfTable(Road& road, const VTable& table) {
  static const RE2 kWhole(
      R"(\b((?:in|on|of|from|for|during|throughout)\s+(?:this|the|that)\s+(album|race|)"
      R"(competition|tournament|championship|championships|olympics|election|contest|film|)"
      R"(movie|event|season))(?:\s+(?:in|at|on|of|for|with|and|or|so\s+far|did|was|were|is|)"
      R"(are|has|had)\b|\s*[^\s\w]|\s*$))");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece phrase, noun;
  while (RE2::FindAndConsume(&rest, kWhole, &phrase, &noun)) {
    const auto [start, end] = road.SpanOf(phrase);
    const std::string_view said(noun.data(), noun.size());
    if (road.Free(start, end) && !TableSaysNoun(table, said) && !RowsSpanMany(table, said)) {
      road.Take(start, end);
    }
  }
}

}  // namespace

void TakeWordsOfTableSubject(Road& road, const VTable* table) {
  if (table == nullptr) return;
  TakeWholeOfTable(road, *table);
  // The columns are looked through only where a word for the subject is said at all.
  if (!RE2::PartialMatch(road.lowered, PronounPattern()) &&
      !RE2::PartialMatch(road.lowered, SubjectNounPattern())) {
    return;
  }
  if (TableNamesDoers(*table)) return;
  TakePronouns(road);
  TakeSubjectNouns(road, *table);
}

}  // namespace ks::answer::internal
