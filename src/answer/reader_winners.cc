// A table whose rows each name a contest's winner in one column says who won without a verb:
// the question's "who won" is that column asked for. The verb is read so only where nothing
// else may do the winning: once in the question, right after "who" or after "which" and a noun
// that names the winner column or no column at all. A table of games (Team, Opponent, Result)
// has no such column, and "won" there stays with the outcome readers.
#include "answer/reader_winners.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/heading_asides.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "who", or "which" or "what" and a noun of one or two words, opening the question before the
// verb and its helper ("who has", "which team"): group 1 is what asks, group 2 the noun (empty
// after "who").
constexpr std::string_view kWhoOrWhichNoun =
    R"(^\s*(who|(?:which|what)\s+((?:[\w'.-]+\s+){0,1}[\w'.-]+))\s+(?:has\s+|had\s+|have\s+)?)";

// The column's name as words without an aside in brackets ("winner" of "Winner (Team)").
std::string HeadOf(const VTable& table, size_t index) {
  const std::string head = AsideFreeName(table, index);
  return head.empty() ? table.Columns()[index].words : head;
}

bool HeadsWinner(std::string_view head) {
  // The winner of an earlier or later contest is no winner of the row's own.
  static const RE2 kOtherContest(R"(^(?:previous|last|former|defending|next)\s)");
  if (RE2::PartialMatch(re2::StringPiece(head.data(), head.size()), kOtherContest)) return false;
  // "Winner", "Derby winner", "National champion", "The winner"; "Winning driver" and the like
  // where the noun is the one who won, not a figure of the win ("Winning score") nor a person
  // beside the winner ("Winning manager", "Winning jockey"). A lone "First" may be the year of
  // a first appearance; "1st" and "First place" are places.
  static const RE2 kWinner(
      R"(^(?:[\w'.-]+\s+){0,2}(?:winners?|champions?|victors?)$|)"
      R"(^winning\s+(?:drivers?|teams?|riders?|players?|horses?|party|parties|couples?|clubs?|)"
      R"(nations?|country|countries|athletes?|schools?|boats?|crews?|sides?|pairs?|artists?|)"
      R"(candidates?|songs?|films?|entry|entries|acts?)$|^(?:gold|1st|1st\s+place|)"
      R"(first\s+place)$)");
  return RE2::FullMatch(re2::StringPiece(head.data(), head.size()), kWinner);
}

// True when every sampled cell marks whether the row won ("Yes", "Won", "Nominated", "x")
// rather than naming who did: such a column says of a nominee, and "who" asks for another.
bool MarksWhetherWon(const VColumn& column) {
  static const RE2 kMark(
      R"((?i)^\s*(?:yes|no|y|n|x|won|win|lost|nominated|nominee|winner|true|false|\*|✓|✔|-|—)\s*$)");
  if (column.samples.empty()) return false;
  return std::ranges::all_of(column.samples, [](const std::string& cell) {
    return cell.empty() || RE2::FullMatch(cell, kMark);
  });
}

// True when "which <noun> won" asks for the winner column itself: the noun is a word of its
// heading ("which driver" over Winning driver), or says only one who won. "Which team won" over
// a Winner of people beside Team asks for the winning row's team; "which country won" over a
// Winner of people asks for a country the column does not hold as such.
bool NounOfWinner(const VColumn& winner, std::string_view noun) {
  if (noun == "one" || noun == "person" || noun == "individual") return true;
  const std::string said = Singular(noun);
  const std::string heading = " " + winner.words + " ";
  return heading.find(" " + said + " ") != std::string::npos ||
         heading.find(" " + said + "s ") != std::string::npos;
}

// True when every condition read keeps one cell of another column than the winner's ("in 2007",
// "the Open"): "who won, A or B" sets two rows apart, and a bound asks for more than a lookup.
bool PlainConditions(const Choices& choices, const VColumn& winner) {
  return std::ranges::all_of(choices.filters, [&](const Filter& filter) {
    return filter.from == "user" && (filter.op == "=" || filter.op == "contains") &&
           filter.values.size() == 1 && !EqualFold(filter.column, winner.name);
  });
}

// True when a form of "win" stands once in the question: said twice, it has two doers.
bool WinVerbSaidOnce(const Road& road) {
  static const RE2 kVerb(R"(\b(?:win|wins|won|winning)\b)");
  re2::StringPiece rest(road.lowered);
  int verbs = 0;
  while (RE2::FindAndConsume(&rest, kVerb)) ++verbs;
  return verbs == 1;
}

const VColumn* WorkOutWinnerColumn(const VTable& table) {
  const std::vector<VColumn>& columns = table.Columns();
  const VColumn* found = nullptr;
  for (size_t index = 0; index < columns.size(); ++index) {
    const VColumn& column = columns[index];
    if (column.hidden || column.kind != "text" || !HeadsWinner(HeadOf(table, index)) ||
        MarksWhetherWon(column)) {
      continue;
    }
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

}  // namespace

const VColumn* WinnerColumn(const VTable& table) {
  return KeptColumnAt(table, table.Terms().winner_column.Get(
                                 [&] { return KeptIndexOf(table, WorkOutWinnerColumn(table)); }));
}

void ReadWhoWon(Road& road, const VTable* table) {
  static const RE2 kAsked(StrCat(kWhoOrWhichNoun, R"((won|wins)\b)"));
  // "who won the most", "who won the year after X", "who won first" rank or order the rows.
  static const RE2 kRankOrOrder(
      R"(\b((?:most|least|fewest|more|less|fewer|than|highest|lowest|top|best|worst|first|last|)"
      R"(next|previous|before|after|then|often|times|many|much|only|every|each|all|not|never|)"
      R"(or|and|both|either|neither))\b)");
  if (table == nullptr) return;
  const VColumn* winner = WinnerColumn(*table);
  Choices& choices = road.out.choices;
  re2::StringPiece asked, noun, verb;
  if (winner == nullptr || winner->personal || !choices.measures.empty() ||
      choices.filters.empty() || choices.columns.size() > 1 || choices.top || choices.row_place ||
      !RE2::PartialMatch(road.lowered, kAsked, &asked, &noun, &verb) || !road.Free(verb)) {
    return;
  }
  // Said twice, the verb has two doers ("who won after X won").
  if (!WinVerbSaidOnce(road)) return;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kRankOrOrder, &word)) {
    if (road.Free(word)) return;
  }
  if (!noun.empty() && !NounOfWinner(*winner, std::string_view(noun.data(), noun.size()))) {
    return;
  }
  if (!PlainConditions(choices, *winner)) return;
  road.TakeIfFree(asked);
  road.TakeIfFree(verb);
  // "Who" may have been read as another column of people ("Team"); the verb says it is the
  // winner. With no figure read, a grouping only said which rows to show, as the winner does.
  choices.groupings.clear();
  road.out.group_at.clear();
  road.noun_columns.clear();
  if (!choices.columns.empty()) {
    const std::string shown =
        StrCat(choices.columns.front(), " is shown for the rows the values pick");
    std::erase(road.out.hints, shown);
  }
  choices.columns = {winner->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(verb), verb.size()),
                                  "” asks for ", winner->name));
}

void ReadWhoWonMostOften(Road& road, const VTable* table) {
  static const RE2 kAsked(StrCat(kWhoOrWhichNoun, R"((won)\s+(the\s+most)\s+([a-z]+)\b)"));
  // What a winner's rows are: each row is one of these won.
  static const RE2 kContests(
      R"(^(?:times|races|titles|championships|tournaments|events|competitions|cups|matches|)"
      R"(games|contests|awards|prizes|trophies|editions|seasons|years|tours|finals|rallies|)"
      R"(leagues|classics|derbies)$)");
  if (table == nullptr) return;
  const VColumn* winner = WinnerColumn(*table);
  Choices& choices = road.out.choices;
  re2::StringPiece asked, noun, verb, most, contests;
  if (winner == nullptr || winner->personal || choices.groupings.size() > 1 ||
      !choices.columns.empty() || choices.row_place ||
      !RE2::PartialMatch(road.lowered, kAsked, &asked, &noun, &verb, &most, &contests) ||
      !road.Free(verb)) {
    return;
  }
  if (!WinVerbSaidOnce(road)) return;
  // "which team won the most races" over Team beside Winner: each row is a win of its team too.
  const VColumn* ranked = winner;
  if (!noun.empty() && !NounOfWinner(*winner, std::string_view(noun.data(), noun.size()))) {
    ranked = ColumnNamed(*table, std::string_view(noun.data(), noun.size()));
    if (ranked == nullptr || ranked->kind != "text" || ranked->hidden || ranked->personal) return;
  }
  // Any condition said on the rows ("since 1980") keeps the wins counted; one on the ranked
  // column ("A or B") sets winners apart, which another reading answers.
  const bool conditions_apart = std::ranges::all_of(choices.filters, [&](const Filter& filter) {
    return filter.from == "user" && !EqualFold(filter.column, winner->name) &&
           !EqualFold(filter.column, ranked->name);
  });
  if (!conditions_apart) return;
  // Nothing measured, or only the rows counted by the contests' noun.
  const bool rows_counted = RowsCountedOnly(choices);
  if (!choices.measures.empty() && !rows_counted) return;
  if (!choices.groupings.empty() || choices.top) {
    // Grouped already by the rows of each ("which team won the most races" over Team), the
    // ranking read from "the most" after: the verb only says that each row is a win.
    const bool read_so = choices.groupings.size() == 1 && rows_counted &&
                         (!choices.top || (choices.top->n == 1 && !choices.top->asc)) &&
                         EqualFold(choices.groupings.front().column, ranked->name);
    if (read_so) road.TakeIfFree(verb);
    return;
  }
  // "who won the most" alone leaves unsaid what was won the most of.
  if (road.Free(contests)) {
    if (!RE2::FullMatch(contests, kContests)) return;
    road.Take(contests);
  } else if (!rows_counted) {
    return;
  }
  road.TakeIfFree(asked);
  road.TakeIfFree(verb);
  road.TakeIfFree(most);
  choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  choices.groupings = {Grouping{.column = ranked->name, .from = "user"}};
  road.out.group_at.try_emplace(ranked->name, road.OffsetOf(asked));
  choices.output = "ranking";
  choices.output_from = "user";
  choices.top = Top{.n = 1, .from = "user"};
  road.out.wants_rank = true;
  road.out.rank_asc = false;
  road.out.hints.push_back(StrCat("“won the most” counts the rows of each ", ranked->name));
}

void TakeVerbOfWinningRow(Road& road, const VTable* table) {
  static const RE2 kWhichNounWon(
      R"(^\s*(?:which|what)\s+((?:[\w'.-]+\s+){0,1}[\w'.-]+)\s+(?:has\s+|had\s+|have\s+)?(won|wins)\b)");
  if (table == nullptr || WinnerColumn(*table) == nullptr) return;
  const Choices& choices = road.out.choices;
  if (!choices.measures.empty() || !choices.groupings.empty() || choices.columns.size() != 1 ||
      choices.output != "list") {
    return;
  }
  re2::StringPiece noun, verb;
  if (!RE2::PartialMatch(road.lowered, kWhichNounWon, &noun, &verb)) return;
  const VColumn* named = ColumnNamed(*table, std::string_view(noun.data(), noun.size()));
  if (named == nullptr || !EqualFold(named->name, choices.columns.front())) return;
  road.TakeIfFree(verb);
}

}  // namespace ks::answer::internal
