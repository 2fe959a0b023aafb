// A count of wins is headed in many forms ("W", "Won", "Wins", "Won\n(PG)"), and people say it
// in another: "the team with the least wins" over Won, "how many games did they win" over W,
// "who won the most" over Wins. Each of "win", "wins", "won" and "victories" said is made a term
// of the one column of a table that counts wins, whichever form heads it. A lone "W" counts wins
// only beside a column of losses or draws, and a count headed "Winners" only beside a count of
// runners-up; a share of wins ("Win %") is no count of them; and a
// table with two such columns (wins at home and away under one name) leaves the word unread.
// A verb whose doer is the thing counted ("how many drivers won") is no count of wins. Around
// such a count, "how many games did they win" takes the games, and "the wins obtained" the verb.
#include "answer/reader_win_terms.h"

#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/heading_asides.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The column's name as words without an aside in brackets ("won" of "Won\n(PG)").
std::string HeadOf(const VTable& table, size_t index) {
  const VColumn& column = table.Columns()[index];
  const std::string head = AsideFreeName(table, index);
  return head.empty() ? column.words : head;
}

bool HeadsWins(std::string_view head) {
  return head == "w" || head == "won" || head == "wins" || head == "win" || head == "victories";
}

bool HeadsLosses(std::string_view head) {
  static const RE2 kLosses(R"(^(?:l|lost|losses|loss|defeats)$)");
  return RE2::FullMatch(re2::StringPiece(head.data(), head.size()), kLosses);
}

// Draws and ties are one outcome, whichever word heads it.
bool HeadsDraws(std::string_view head) {
  static const RE2 kDraws(R"(^(?:d|t|drawn|draws|drew|ties|tied)$)");
  return RE2::FullMatch(re2::StringPiece(head.data(), head.size()), kDraws);
}

bool HeadsLossesOrDraws(std::string_view head) { return HeadsLosses(head) || HeadsDraws(head); }

// The one number column of the table whose head is a count of losses, or of draws (`heads`),
// a lone letter only beside the count of another outcome ("L" beside "W"), a share of them
// ("L %") none; null when none or several are.
const VColumn* OtherOutcomeCountColumn(const VTable& table, bool (*heads)(std::string_view)) {
  const std::vector<VColumn>& columns = table.Columns();
  bool beside_another = false;
  for (size_t index = 0; index < columns.size(); ++index) {
    const std::string head = HeadOf(table, index);
    if (!columns[index].hidden && !heads(head) && (HeadsWins(head) || HeadsLossesOrDraws(head))) {
      beside_another = true;
    }
  }
  const VColumn* found = nullptr;
  for (size_t index = 0; index < columns.size(); ++index) {
    const VColumn& column = columns[index];
    const std::string head = HeadOf(table, index);
    if (column.hidden || column.personal || !heads(head) || HeadsShareOrRate(column)) continue;
    if (column.kind != "number") return nullptr;
    if (head.size() == 1 && !beside_another) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// "Winners" or "Champions" heading a count: the times each row's side won a final, as the
// count of "Runners-up" beside it is of the finals it lost. Without such a count beside it, a
// number headed for winners may be anything of theirs (a car number, a year).
bool HeadsWinnersCounted(std::string_view head) {
  static const RE2 kWinners(R"(^(?:winners?|champions?)$)");
  return RE2::FullMatch(re2::StringPiece(head.data(), head.size()), kWinners);
}

bool HeadsRunnersUpCounted(std::string_view head) {
  static const RE2 kRunnersUp(R"(^(?:runners?\s*ups?|runner\s*ups?|finalists?|second|seconds)$)");
  return RE2::FullMatch(re2::StringPiece(head.data(), head.size()), kRunnersUp);
}

const VColumn* WorkOutWinCountColumn(const VTable& table) {
  const std::vector<VColumn>& columns = table.Columns();
  bool beside_losses = false;
  bool beside_runners_up = false;
  for (size_t index = 0; index < columns.size(); ++index) {
    if (columns[index].hidden) continue;
    if (HeadsLossesOrDraws(HeadOf(table, index))) beside_losses = true;
    if (columns[index].kind == "number" && HeadsRunnersUpCounted(HeadOf(table, index))) {
      beside_runners_up = true;
    }
  }
  const VColumn* found = nullptr;
  for (size_t index = 0; index < columns.size(); ++index) {
    const VColumn& column = columns[index];
    if (column.hidden || column.personal) continue;
    const std::string head = HeadOf(table, index);
    const bool winners_counted =
        beside_runners_up && column.kind == "number" && HeadsWinnersCounted(head);
    if ((!HeadsWins(head) && !winners_counted) || HeadsShareOrRate(column)) continue;
    if (column.kind != "number") return nullptr;  // wins written as text are read elsewhere
    if (head == "w" && !beside_losses) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// True when the reading counts wins: the column of wins added up, or rows kept to those won
// ("W", "Won", "Win", "Winner", a result that starts with "W").
bool WinsCounted(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1) return false;
  const Measure& measure = choices.measures.front();
  const VColumn* wins = WinCountColumn(table);
  if (wins != nullptr && measure.column == wins->name && measure.agg == "sum") return true;
  if (measure.column != "*" || measure.agg != "count") return false;
  static const RE2 kWon(R"((?i)^(?:w|won|win|winner)$)");
  return std::ranges::any_of(choices.filters, [](const Filter& filter) {
    if (filter.values.size() != 1 || !filter.values.front().is_string()) return false;
    const std::string value = filter.values.front().get<std::string>();
    return (filter.op == "=" && RE2::FullMatch(value, kWon)) ||
           (filter.op == "starts_with" && (value == "W" || value == "w"));
  });
}

}  // namespace

const VColumn* WinCountColumn(const VTable& table) {
  return KeptColumnAt(table, table.Terms().win_count_column.Get(
                                 [&] { return KeptIndexOf(table, WorkOutWinCountColumn(table)); }));
}

const VColumn* LossCountColumn(const VTable& table) {
  return OtherOutcomeCountColumn(table, HeadsLosses);
}

const VColumn* DrawCountColumn(const VTable& table) {
  return OtherOutcomeCountColumn(table, HeadsDraws);
}

bool HeadsShareOrRate(const VColumn& column) {
  static const RE2 kShare(R"((?i)%|\b(?:pct|percent|percentage|ratio|rate|average|avg)\b)");
  return RE2::PartialMatch(column.name, kShare) || RE2::PartialMatch(column.heading, kShare) ||
         column.format == "percent";
}

std::vector<Term> WinCountTerms(const Road& road) {
  // Each outcome: the words it is said by, its verbs, and the one column counting it.
  struct Said {
    const RE2* words;
    const RE2* verbs;
    const VColumn* (*column)(const VTable&);
  };
  static const RE2 kWin(R"(\b(win|wins|won|victories)\b)");
  static const RE2 kWinVerb(R"(^(?:win|won)$)");
  static const RE2 kLoss(R"(\b(lose|lost|losses|defeats)\b)");
  static const RE2 kLossVerb(R"(^(?:lose|lost)$)");
  static const RE2 kDraw(R"(\b(draw|draws|drew|tie|ties|tied)\b)");
  static const RE2 kDrawVerb(R"(^(?:draw|drew|tie|tied)$)");
  static const Said kOutcomes[] = {{&kWin, &kWinVerb, WinCountColumn},
                                   {&kLoss, &kLossVerb, LossCountColumn},
                                   {&kDraw, &kDrawVerb, DrawCountColumn}};
  // "how many drivers won": the verb's doer is what is counted, not the wins; "how many games
  // did they win" keeps them.
  static const RE2 kCountedDoer(R"(\bhow\s+many\s+((?:[\w'.-]+\s+){1,3})$)");
  static const RE2 kHelper(R"(\b(?:did|do|does|has|have|had)\s)");
  // "how many teams won more than 5 games": the games bounded after the verb of the doers
  // counted are what the outcome's column counts, so that the bound is read on it.
  static const RE2 kBoundedGames(
      R"(^\s+(?:(?:more|fewer|less)\s+than|at\s+(?:least|most)|over|under|exactly|only)\s+)"
      R"((?:\d+|one|two|three|four|five|six|seven|eight|nine|ten)\s+(games|matches)\b)");
  std::vector<Term> terms;
  for (const Said& outcome : kOutcomes) {
    std::vector<std::string> said;
    // The games bounded after a verb of the doers counted, and each one's verb.
    std::vector<std::string> bounded;
    std::vector<std::string> bounded_by;
    re2::StringPiece rest(road.lowered), word;
    while (RE2::FindAndConsume(&rest, *outcome.words, &word)) {
      std::string form(word.data(), word.size());
      const re2::StringPiece before(road.lowered.data(), road.OffsetOf(word));
      re2::StringPiece between;
      if (RE2::FullMatch(form, *outcome.verbs) &&
          RE2::PartialMatch(before, kCountedDoer, &between) &&
          !RE2::PartialMatch(between, kHelper)) {
        // The verb is no term then, and the games bounded after it stand for the count.
        re2::StringPiece games;
        const size_t after = road.OffsetOf(word) + word.size();
        if (RE2::PartialMatch(re2::StringPiece(road.lowered).substr(after), kBoundedGames,
                              &games)) {
          std::string noun(games.data(), games.size());
          if (std::find(bounded.begin(), bounded.end(), noun) == bounded.end()) {
            bounded.push_back(std::move(noun));
            bounded_by.push_back(form);
          }
        }
        continue;
      }
      if (std::find(said.begin(), said.end(), form) == said.end()) said.push_back(std::move(form));
    }
    if (said.empty() && bounded.empty()) continue;
    for (const VTable& table : road.vocab.Tables()) {
      const VColumn* column = outcome.column(table);
      if (column == nullptr) continue;
      for (size_t index = 0; index < bounded.size(); ++index) {
        // A verb that heads the column's own name ("lost" of "Lost (PP)") reads the bound already.
        const std::string& verb = bounded_by[index];
        if (column->words == verb || column->words.starts_with(verb + " ")) continue;
        terms.push_back(Term{.words = bounded[index],
                             .kind = column->role == "measure" ? "measure" : "column",
                             .table = &table,
                             .col = column,
                             .from = column->from_dict ? "dictionary" : "user"});
      }
      for (const std::string& form : said) {
        // The column's own name is a term already ("won" of Won, "wins" of Win).
        if (form == column->words || form == column->words + "s") continue;
        terms.push_back(Term{.words = form,
                             .kind = column->role == "measure" ? "measure" : "column",
                             .table = &table,
                             .col = column,
                             .from = column->from_dict ? "dictionary" : "user"});
      }
    }
  }
  return terms;
}

void TakeGamesBeforeWinVerb(Road& road, const VTable* table) {
  static const RE2 kGamesThenVerb(
      R"(\bhow\s+many\s+(games|matches|fixtures|races|contests|bouts|fights)\s+)"
      R"((?:did|do|does|have|has|had)\s+)"
      R"((?:[\w'.-]+\s+){1,4}?(win|won|lose|lost|draw|drawn|drew|tie|tied)\b)");
  static const RE2 kWon(R"(^(?:win|won)$)");
  static const RE2 kLost(R"(^(?:lose|lost)$)");
  if (table == nullptr) return;
  const std::vector<Measure>& measures = road.out.choices.measures;
  re2::StringPiece games, verb;
  if (measures.size() != 1 || measures.front().agg != "sum" ||
      !RE2::PartialMatch(road.lowered, kGamesThenVerb, &games, &verb)) {
    return;
  }
  const VColumn* counted = RE2::FullMatch(verb, kWon)    ? WinCountColumn(*table)
                           : RE2::FullMatch(verb, kLost) ? LossCountColumn(*table)
                                                         : DrawCountColumn(*table);
  if (counted == nullptr || measures.front().column != counted->name) return;
  road.TakeIfFree(games);
}

void TakeGettingVerbAfterWins(Road& road, const VTable* table) {
  // "the number of wins obtained", "how many victories were recorded": the verb says only how
  // the wins came about.
  static const RE2 kGotten(
      R"(\b(?:wins|victories)\s+(?:(?:were|was|have\s+been|has\s+been)\s+)?)"
      R"((obtained|achieved|earned|gained|recorded|registered|secured|notched|claimed|tallied)\b)");
  if (table == nullptr || !WinsCounted(road, *table)) return;
  re2::StringPiece verb;
  if (!RE2::PartialMatch(road.lowered, kGotten, &verb)) return;
  road.TakeIfFree(verb);
}

void ReadWinsNotTimeOfWin(Road& road, const VTable* table) {
  static const RE2 kTimeOfOne(R"(\b(?:win|title|victory|championship)$)");
  static const RE2 kPlural(R"(\b(wins|titles|victories|championships)\b)");
  if (table == nullptr) return;
  const VColumn* wins = WinCountColumn(*table);
  for (Measure& measure : road.out.choices.measures) {
    const VColumn* column = table->Column(measure.column);
    if (column == nullptr || column == wins || measure.from != "user" ||
        !(YearNumber(*column) || column->kind == "date" ||
          (column->kind == "number" && !column->samples.empty() &&
           SamplesAreYears(column->samples))) ||
        !RE2::PartialMatch(column->words, kTimeOfOne) ||
        !WordIndex(road.lowered, column->words).empty()) {
      continue;
    }
    // The figure was read from the plural alone ("wins" of Last win), said once.
    re2::StringPiece rest(road.lowered), plural;
    std::optional<ByteSpan> said;
    int times = 0;
    while (RE2::FindAndConsume(&rest, kPlural, &plural)) {
      ++times;
      said = road.SpanOf(plural);
    }
    if (times != 1 || road.Free(said->start, said->end)) continue;
    const std::string typed(road.question.substr(said->start, said->end - said->start));
    std::erase_if(road.out.hints, [&](const std::string& hint) {
      return hint.starts_with(StrCat("“", typed, "” is the ")) &&
             hint.find(column->name) != std::string::npos;
    });
    if (wins == nullptr) {
      // Left as not understood: no column here counts what the plural counts.
      road.out.leftover.push_back(typed);
      continue;
    }
    road.out.hints.push_back(StrCat("“", typed, "” counts wins, as ", wins->name, " does, not the ",
                                    column->name, " of one"));
    for (auto& [name, at] : road.measure_at) {
      if (name == measure.column) name = wins->name;
    }
    // The time of one win was named only by the head noun of its heading.
    road.figure_heads.push_back(column);
    measure.column = wins->name;
    measure.agg = "sum";
  }
}

}  // namespace ks::answer::internal
