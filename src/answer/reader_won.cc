// A table of contests names each one's winner in a row: a winner after another is the one of
// the next contest in time, and a count of one winner's rows is a count of its wins. The
// file's own order says nothing of time (a list may run from the latest year down), so "the
// year after X" is read on the time column alone.
#include "answer/reader_won.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_winners.h"
#include "answer/road_hints.h"
#include "answer/time_rows.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The things a table of winners holds one of a row, as said after "won the" or "won more".
const RE2& ContestNouns() {
  static const RE2 kContests(
      R"((?:times?|races?|titles?|championships?|tournaments?|events?|competitions?|cups?|)"
      R"(matches|match|games?|contests?|awards?|prizes?|trophies|trophy|editions?|finals?|)"
      R"(rallies|rally|leagues?|classics?|derby|derbies|grand\s+prix))");
  return kContests;
}

// Takes every free form of "win" and "winner" in the question: what they say is read already.
void TakeWinWords(Road& road) {
  static const RE2 kWin(R"(\b(won|wins?|winners?)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWin, &word)) road.TakeIfFree(word);
}

// Takes the contest noun said right after "won the" ("won the final"): it names the rows.
void TakeContestAfterVerb(Road& road) {
  static const RE2 kAfterVerb(
      StrCat(R"(\b(?:won|wins?)\s+(?:the\s+)?()", ContestNouns().pattern(), R"()\b)"));
  re2::StringPiece rest(road.lowered), noun;
  while (RE2::FindAndConsume(&rest, kAfterVerb, &noun)) road.TakeIfFree(noun);
}

// Ranks `asked` by the earliest `time` the conditions keep (the latest, going back), the top
// one shown, and takes the words of winning and of the step in time that this says.
void FinishAsNextInTime(Road& road, const VColumn& asked, const VColumn& time, bool forward,
                        std::string hint) {
  Choices& choices = road.out.choices;
  choices.row_place.reset();
  choices.columns.clear();
  road.out.group_at.clear();
  road.noun_columns.clear();
  RankByTime(road, asked, time, forward);
  TakeWinWords(road);
  TakeContestAfterVerb(road);
  static const RE2 kTimeWords(R"(\b(year|season|next|following|previous|preceding)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kTimeWords, &word)) road.TakeIfFree(word);
  DropHints(road, "at that place in the file");
  DropHints(road, "stands on several rows");
  DropHints(road, "has no date to apply it to");
  road.period_unplaced = false;
  road.out.hints.push_back(std::move(hint));
}

// "who won the year after 1985", "who was the winner the year before 1990": a bound said on the
// time column itself, the winner of the nearest year past it asked.
void ReadWinnerPastYearSaid(Road& road, const VTable& table, const VColumn& time) {
  static const RE2 kAsked(
      R"(^\s*(?:who|(?:which|what)\s+[\w'.-]+)\s+(?:won|(?:is|was)\s+the\s+winner)\s+)"
      R"((?:the\s+(?:[\w'.-]+\s+)?)?(?:(?:in|of)\s+)?(?:the\s+)?(?:(?:year|season)\s+)?(after|before)\s+\d{4}\s*\??\s*$)");
  re2::StringPiece step;
  Choices& choices = road.out.choices;
  if (!RE2::PartialMatch(road.lowered, kAsked, &step) || !choices.measures.empty() || choices.top ||
      choices.sort || choices.having || choices.compare || !choices.share_of.empty() ||
      !road.out.shortcut.empty() || choices.filters.size() > 1) {
    return;
  }
  const bool forward = step == "after";
  const VColumn* winner = WinnerColumn(table);
  if (winner == nullptr || winner->personal ||
      !std::ranges::all_of(
          choices.columns,
          [&](const std::string& column) { return EqualFold(column, winner->name); }) ||
      !std::ranges::all_of(choices.groupings, [&](const Grouping& grouping) {
        return EqualFold(grouping.column, winner->name);
      })) {
    return;
  }
  bool bounded = false;
  if (choices.filters.size() == 1) {
    const Filter& filter = choices.filters.front();
    bounded =
        EqualFold(filter.column, time.name) && filter.from == "user" && filter.values.size() == 1 &&
        filter.values.front().is_number() &&
        (forward ? filter.op == ">" || filter.op == ">=" : filter.op == "<" || filter.op == "<=");
  } else if (choices.period && time.kind == "date" && choices.filters.empty()) {
    const Period& period = *choices.period;
    bounded = (choices.date_column.empty() || EqualFold(choices.date_column, time.name)) &&
              (forward ? !period.start.empty() && period.end.empty()
                       : period.start.empty() && !period.end.empty());
  } else if (choices.period && YearNumber(time)) {
    // Read as a period over a table with no date: the bound goes on the years.
    const Period& period = *choices.period;
    const std::string& edge = forward ? period.start : period.end;
    int year = 0;
    if ((forward ? period.end : period.start).empty() && edge.size() == 10 &&
        edge.substr(4) == "-01-01" && absl::SimpleAtoi(edge.substr(0, 4), &year)) {
      choices.filters = {Filter{
          .column = time.name, .op = forward ? ">=" : "<", .values = {year}, .from = "user"}};
      choices.period.reset();
      bounded = true;
    }
  }
  if (!bounded) return;
  FinishAsNextInTime(road, *winner, time, forward,
                     StrCat(winner->name, " of the ", forward ? "earliest " : "latest ", time.name,
                            forward ? " after" : " before", " the bound is asked for"));
}

// "Saipa won in 1994. Who won the next year?": a statement names the winner of one year, and
// the question after it asks for the winner of the nearest year past it. The winner said only
// places the year; the year bounds the one asked.
void ReadWinnerAfterYearStated(Road& road, const VTable& table, const VColumn& time) {
  static const RE2 kAsked(
      R"(\b(?:won|wins)\b[^.,;?]*[.,;]\s*(?:who|(?:which|what)\s+[\w'.-]+)\s+)"
      R"((?:won|(?:is|was)\s+the\s+winner)\s+(?:in\s+)?(?:the\s+)?(next|following|previous)\s+)"
      R"((?:year|season|time)\s*\??\s*$)");
  re2::StringPiece step;
  Choices& choices = road.out.choices;
  const VColumn* winner = WinnerColumn(table);
  if (winner == nullptr || winner->personal || !RE2::PartialMatch(road.lowered, kAsked, &step) ||
      !choices.measures.empty() || !choices.columns.empty() || choices.top || choices.sort ||
      choices.having || choices.period || choices.compare || !choices.share_of.empty() ||
      !road.out.shortcut.empty() || choices.filters.size() != 2) {
    return;
  }
  std::optional<nlohmann::json> year_said;
  bool winner_said = false;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1) return;
    if (EqualFold(filter.column, time.name) && filter.values.front().is_number()) {
      year_said = filter.values.front();
    } else if (EqualFold(filter.column, winner->name) && filter.values.front().is_string()) {
      winner_said = true;
    }
  }
  if (!year_said || !winner_said ||
      !std::ranges::all_of(choices.groupings, [&](const Grouping& grouping) {
        return EqualFold(grouping.column, winner->name);
      })) {
    return;
  }
  const bool forward = step != "previous";
  choices.filters = {Filter{
      .column = time.name, .op = forward ? ">" : "<", .values = {*year_said}, .from = "user"}};
  FinishAsNextInTime(road, *winner, time, forward,
                     StrCat(winner->name, " of the ", forward ? "earliest " : "latest ", time.name,
                            forward ? " after" : " before", " the one stated is asked for"));
}

// True when the column's name, or its plural, is said in the question as whole words, or the
// reading measures or groups it.
bool NameSaid(const Road& road, const VColumn& column) {
  const Choices& choices = road.out.choices;
  const auto of_column = [&](std::string_view name) { return EqualFold(name, column.name); };
  if (std::ranges::any_of(choices.measures,
                          [&](const Measure& m) { return of_column(m.column); }) ||
      std::ranges::any_of(choices.groupings,
                          [&](const Grouping& g) { return of_column(g.column); })) {
    return true;
  }
  return !WordIndex(road.lowered, column.words).empty();
}

}  // namespace

bool HoldsOutcomes(const VTable& table, const VColumn& except) {
  static const RE2 kOutcome(
      R"(\b(?:results?|outcomes?|scores?|decisions?|losers?|runners?|runner\s+up|records?|won|)"
      R"(lost|wins|losses|w|l|opponents?|versus|vs|against|nominated|nominations?|finish|)"
      R"(place|pos|position|rank)\b)");
  static const RE2 kPlace(R"(\b(?:place|pos|position|rank)\b)");
  return std::ranges::any_of(table.Columns(), [&](const VColumn& column) {
    if (&column == &except || column.hidden) return false;
    // A player's position on the field ("RB", "QB") is no finishing place: only a number or a
    // word of outcome in the heading counts.
    const bool place_word = RE2::PartialMatch(column.words, kPlace);
    if (place_word && column.kind != "number") return false;
    return RE2::PartialMatch(column.words, kOutcome);
  });
}

void ReadWinnerNextInTime(Road& road, const VTable* table) {
  // "who won", "which team won", "who was the (next) winner".
  static const RE2 kAsked(
      R"(^\s*(?:who|(?:which|what)\s+[\w'.-]+(?:\s+[\w'.-]+)?)\s+(?:(?:has|had|have)\s+)?)"
      R"((?:won|wins|(?:is|was|were)\s+the\s+(?:(?:next|previous)\s+)?winners?)\b)");
  static const RE2 kNext(R"(\bnext\b)");
  static const RE2 kPrevious(R"(\b(?:previous|preceding)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr) return;
  if (!choices.row_place) {
    const VColumn* time = TimeColumn(*table);
    if (time != nullptr && !time->hidden && OneRowEachTime(*table, *time)) {
      ReadWinnerPastYearSaid(road, *table, *time);
      ReadWinnerAfterYearStated(road, *table, *time);
    }
    return;
  }
  if (!RE2::PartialMatch(road.lowered, kAsked)) return;
  const RowPlace place = *choices.row_place;
  if (place.place != "after" && place.place != "before") return;
  // "the next winner listed after X" asks for the list's own order, which the row place keeps.
  static const RE2 kListOrder(R"(\b(?:listed|shown|(?:on|in)\s+the\s+(?:list|table|chart))\b)");
  if (RE2::PartialMatch(road.lowered, kListOrder)) return;
  const bool forward = place.place == "after";
  // Asked who won after X, the file's next row is never the answer: a list may run either way
  // in time. What cannot be read in time is left as no reading answers.
  const auto unread = [&](std::string_view why) {
    road.row_order_asked = true;
    road.out.hints.push_back(StrCat("a winner after or before another ", why));
  };
  if (RE2::PartialMatch(road.lowered, forward ? kPrevious : kNext)) {
    unread("is asked both ways");
    return;
  }
  const VColumn* named = table->Column(place.column);
  const VColumn* time = TimeColumn(*table);
  if (time == nullptr || time->hidden) {
    unread("needs a year or date to order by");
    return;
  }
  const VColumn* winner = WinnerColumn(*table);
  if (named == nullptr || named == time || named->kind != "text" || named->personal ||
      named->hidden || (winner != nullptr && winner != named) ||
      (winner == nullptr && HoldsOutcomes(*table, *named))) {
    unread("is asked of a column that may not name who won");
    return;
  }
  if (!OneRowEachTime(*table, *time)) {
    unread(StrCat("needs one row to each ", time->name));
    return;
  }
  const auto asks_named_or_time = [&](std::string_view column) {
    return EqualFold(column, named->name) || EqualFold(column, time->name);
  };
  // "after X won in 1985": the year said is X's, and bounds the next one.
  std::optional<nlohmann::json> year_said;
  bool other_conditions = false;
  for (const Filter& filter : choices.filters) {
    if (!EqualFold(filter.column, time->name) || filter.from != "user" || filter.op != "=" ||
        filter.values.size() != 1 || !filter.values.front().is_number() || year_said) {
      other_conditions = true;
    } else {
      year_said = filter.values.front();
    }
  }
  if (other_conditions || !choices.measures.empty() || choices.top || choices.sort ||
      choices.having || choices.period || choices.compare || !choices.share_of.empty() ||
      !road.out.shortcut.empty() || !std::ranges::all_of(choices.columns, asks_named_or_time) ||
      !std::ranges::all_of(choices.groupings, [&](const Grouping& grouping) {
        return grouping.grain.empty() && asks_named_or_time(grouping.column);
      })) {
    unread("is asked with more than it can be read with");
    return;
  }
  choices.filters = {
      Filter{.column = time->name,
             .op = forward ? ">" : "<",
             .values = {year_said ? *year_said : RowReference(named->name, place.value)},
             .from = "user"}};
  FinishAsNextInTime(
      road, *named, *time, forward,
      StrCat(named->name, " of the ", forward ? "earliest " : "latest ", time->name,
             forward ? " after" : " before", " the one of ", place.value, " is asked for"));
}

void ReadWinsOfTwoCounted(Road& road, const VTable* table) {
  // "win more races", "won fewer titles", "win more or less races", "won more".
  static const RE2 kMoreWon(
      StrCat(R"(\b(?:won|wins?)\s+(more|fewer|less)(?:\s+or\s+(?:more|fewer|less))?(?:\s+()",
             ContestNouns().pattern(), R"())?\b)"));
  if (table == nullptr) return;
  const VColumn* winner = WinnerColumn(*table);
  Choices& choices = road.out.choices;
  if (winner == nullptr || winner->personal || !choices.measures.empty() || choices.top ||
      choices.row_place || choices.having || !choices.columns.empty() ||
      !road.out.shortcut.empty()) {
    return;
  }
  int pairs = 0;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user") return;
    if (!EqualFold(filter.column, winner->name)) continue;
    if (filter.op != "in" || filter.values.size() != 2 || !filter.values[0].is_string() ||
        !filter.values[1].is_string()) {
      return;
    }
    ++pairs;
  }
  if (pairs != 1) return;
  if (!std::ranges::all_of(choices.groupings, [&](const Grouping& grouping) {
        return EqualFold(grouping.column, winner->name);
      })) {
    return;
  }
  re2::StringPiece more, noun;
  if (!RE2::PartialMatch(road.lowered, kMoreWon, &more, &noun)) return;
  if (!noun.empty()) road.TakeIfFree(noun);
  choices.measures = {
      Measure{.name = "Number of wins", .column = "*", .agg = "count", .from = "user"}};
  TakeWinWords(road);
  road.out.hints.push_back(StrCat("each row is one win of its ", winner->name));
}

void TakeVerbOfMostWon(Road& road, const VTable* table) {
  static const RE2 kAsked(
      StrCat(R"(^\s*(?:which|what)\s+([\w'.-]+)\s+(?:(?:has|had|have)\s+)?(won)\s+the\s+most\s+()",
             ContestNouns().pattern(), R"()\b)"));
  static const RE2 kOtherSide(R"(\b(?:runners?|losers?|second|opponents?|against|versus|vs)\b)");
  if (table == nullptr) return;
  const VColumn* winner = WinnerColumn(*table);
  const Choices& choices = road.out.choices;
  re2::StringPiece noun, verb, contests;
  if (winner == nullptr || choices.groupings.size() != 1 || choices.measures.size() != 1 ||
      !choices.top || choices.top->n != 1 || choices.top->asc || choices.having ||
      !choices.columns.empty() || choices.row_place ||
      !RE2::PartialMatch(road.lowered, kAsked, &noun, &verb, &contests)) {
    return;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* grouped = table->Column(choices.groupings.front().column);
  if (measure.column != "*" || measure.agg != "count" || grouped == nullptr ||
      grouped->kind != "text" || grouped->hidden || grouped->personal ||
      !choices.groupings.front().grain.empty() || RE2::PartialMatch(grouped->words, kOtherSide) ||
      (grouped != winner &&
       grouped != ColumnNamed(*table, std::string_view(noun.data(), noun.size())))) {
    return;
  }
  // A condition on the grouped or the winner column sets some apart, which another reading answers.
  for (const Filter& filter : choices.filters) {
    if (EqualFold(filter.column, grouped->name) || EqualFold(filter.column, winner->name)) return;
  }
  road.TakeIfFree(verb);
}

void TakeVerbOfHonoursList(Road& road, const VTable* table) {
  static const RE2 kWinVerb(R"(\b(won|wins?)\b)");
  static const RE2 kOtherWay(R"(\b(?:not|never|no|lose|loses|lost|losing|n't)\b|n't\b)");
  static const RE2 kWhoAsked(
      R"(^\s*(?:who|(?:which|what)\s+[\w'.-]+)\s+(?:(?:has|had|have)\s+)?(?:won|wins)\b)");
  if (table == nullptr || WinnerColumn(*table) != nullptr) return;
  const VColumn* time = TimeColumn(*table);
  const Choices& choices = road.out.choices;
  if (time == nullptr || time->hidden || !OneRowEachTime(*table, *time) || choices.top ||
      choices.sort || choices.having || choices.row_place || choices.compare ||
      !choices.groupings.empty() || !choices.share_of.empty() || !road.out.shortcut.empty() ||
      RE2::PartialMatch(road.lowered, kOtherWay)) {
    return;
  }
  // The verb said once: said twice, it has two doers.
  re2::StringPiece rest(road.lowered), verb, found;
  int verbs = 0;
  while (RE2::FindAndConsume(&rest, kWinVerb, &found)) {
    ++verbs;
    verb = found;
  }
  if (verbs != 1 || !road.Free(verb)) return;
  // The column that names who won: the one asked for ("who won in 1990"), or the one a value
  // was read on for a count of its rows ("how many times did X win").
  const VColumn* named = nullptr;
  const bool listed = choices.measures.empty() && choices.output == "list" &&
                      choices.columns.size() == 1 && RE2::PartialMatch(road.lowered, kWhoAsked);
  const bool counted = RowsCountedOnly(choices) && choices.columns.empty();
  if (listed) {
    named = table->Column(choices.columns.front());
  }
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user") return;
    if (EqualFold(filter.column, time->name)) continue;
    // Beside the list asked, a condition keeps one time; beside a count, one value names who.
    if (listed || named != nullptr || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_string()) {
      return;
    }
    named = table->Column(filter.column);
  }
  if ((!listed && !counted) || named == nullptr || named == time || named->kind != "text" ||
      named->hidden || named->personal || HoldsOutcomes(*table, *named)) {
    return;
  }
  if (listed && choices.filters.empty()) return;
  road.Take(verb);
  road.out.hints.push_back(StrCat("each row is one ", time->name, "'s win, of its ", named->name));
}

void PlaceWinnerOfVerb(Road& road, const VTable* table) {
  // The value right before the verb ("X won", "X has won"), or between an auxiliary and the verb
  // ("did X win", "has X ever won").
  static const RE2 kVerbAfter(R"(^\s+(?:(?:has|had|have|ever|first|last|also)\s+)*(?:won|wins)\b)");
  static const RE2 kAuxiliaryBefore(R"(\b(?:did|does|do|has|have|had)\s+$)");
  static const RE2 kBareVerbAfter(R"(^\s+(?:(?:ever|first|last|also)\s+)*(?:win|won)\b)");
  static const RE2 kOtherWay(R"(\b(?:not|never|lose|loses|lost|losing|runners?|second)\b|n't\b)");
  const auto asks_which = [](const std::string& hint) { return hint.ends_with(": say which one"); };
  if (table == nullptr || RE2::PartialMatch(road.lowered, kOtherWay)) return;
  const VColumn* winner = WinnerColumn(*table);
  if (winner == nullptr) return;
  const auto said_as_winner = [&](size_t a, size_t b) {
    const std::string_view after = std::string_view(road.lowered).substr(b);
    const std::string_view before = std::string_view(road.lowered).substr(0, a);
    return RE2::PartialMatch(after, kVerbAfter) || (RE2::PartialMatch(before, kAuxiliaryBefore) &&
                                                    RE2::PartialMatch(after, kBareVerbAfter));
  };
  Choices& choices = road.out.choices;
  if (road.unplaced_values.size() == 1 && std::ranges::count_if(road.out.hints, asks_which) == 1) {
    const Road::UnplacedValue value = road.unplaced_values.front();
    const auto held = std::ranges::find_if(
        value.holders, [&](const auto& holder) { return holder.first == winner; });
    // "how many pole positions did X win" beside Pole position and Winning driver: a column
    // of X named in the question is what was won, and X is its value.
    const bool other_named = std::ranges::any_of(value.holders, [&](const auto& holder) {
      return holder.first != winner && NameSaid(road, *holder.first);
    });
    if (held != value.holders.end() && !other_named && said_as_winner(value.a, value.b)) {
      std::erase_if(road.out.hints, asks_which);
      road.value_of_two_columns = false;
      road.unplaced_values.clear();
      choices.filters.push_back(
          Filter{.column = winner->name, .op = "=", .values = {held->second}, .from = "user"});
      road.out.hints.push_back(StrCat("“", road.question.substr(value.a, value.b - value.a),
                                      "” is the value '", held->second, "' of ", winner->name,
                                      ", as the one who won"));
    }
  }
  // "has X won the cup": with the winner kept to X, each row is one of the contests X won.
  const bool winner_kept = std::ranges::any_of(choices.filters, [&](const Filter& filter) {
    return EqualFold(filter.column, winner->name) && filter.from == "user" && filter.op == "=" &&
           filter.values.size() == 1;
  });
  if (winner_kept && !road.value_of_two_columns) TakeContestAfterVerb(road);
}

}  // namespace ks::answer::internal
