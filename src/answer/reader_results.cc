// Wins, losses and draws over a column of game results written as text ("W 45–7", "L 24–49",
// "Won", "Draw", "T"): "how many wins", "how many games did they lose" keep the rows whose result
// begins with that outcome's letter. Only over a column named for results whose sampled cells
// are results nearly all, and never where a column counts the wins itself, or where the
// question may be about the opponent's wins ("did Iowa win").
#include "answer/reader_results.h"

#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/filter_values.h"
#include "answer/reader_road.h"
#include "answer/reader_tally.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// A column of results holds at least this many result cells, and results make at least this
// share of its cells; the rest may only be games that were not played.
constexpr size_t kFewestResults = 2;
constexpr double kResultShare = 0.8;

// The outcome a result cell begins with, as its letter: 'w', 'l', 'd' or 't'; nullopt when the
// cell is no result. The outcome is followed by nothing, a blank, a score or a note.
std::optional<char> ResultLetter(std::string_view cell) {
  static const RE2 kResult(R"(^(won|win|w|lost|loss|l|drawn|drew|draw|d|tied|tie|t)(?:$|[^\pL]))");
  const std::string lower = Lower(TrimSpace(cell));
  re2::StringPiece outcome;
  if (!RE2::PartialMatch(lower, kResult, &outcome)) return std::nullopt;
  return outcome[0];
}

// True for a cell of a game that was not played or has no result ("Postponed", "Bye", "—").
bool NoResult(std::string_view cell) {
  static const RE2 kNone(
      R"((?i)^(?:postponed|cancell?ed|abandoned|bye|tbd|tba|n/?a|nc|no\s+contest|void|[-–—]*)$)");
  const std::string_view text = TrimSpace(cell);
  return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), kNone);
}

bool NamedForResults(const VColumn& column) {
  static const RE2 kName(R"(\b(?:results?|res|outcomes?|decision)\b|^w\s*[/–-]?\s*l$)");
  return RE2::PartialMatch(Words(column.name), kName);
}

// True for a column named for scores whose sampled cells open with the outcome and then the
// score ("W 19–14", "L 8–12"), the rest games not played: the letter before the two numbers
// leaves no doubt the cell is the game's result as well.
bool ScoresWithOutcomes(const VColumn& column) {
  static const RE2 kName(R"(^(?:final\s+)?scores?$)");
  static const RE2 kScored(
      R"(^(?:won|lost|drawn|drew|tied|w|l|d|t)\s+\d+\s*[-–—]\s*\d+(?:$|[^\d]))");
  if (!RE2::FullMatch(Words(column.name), kName)) return false;
  size_t scored = 0;
  for (const std::string& cell : column.samples) {
    if (RE2::PartialMatch(Lower(TrimSpace(cell)), kScored)) {
      ++scored;
    } else if (!NoResult(cell)) {
      return false;
    }
  }
  return scored >= kFewestResults;
}

// True when the column's sampled cells are results nearly all, the rest games not played.
bool HoldsResults(const VColumn& column) {
  size_t results = 0;
  for (const std::string& cell : column.samples) {
    if (ResultLetter(cell)) {
      ++results;
    } else if (!NoResult(cell)) {
      return false;
    }
  }
  return results >= kFewestResults &&
         static_cast<double>(results) >= kResultShare * static_cast<double>(column.samples.size());
}

// The table's one column of results; null when none or several.
const VColumn* ResultColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "text" || column.hidden ||
        !(NamedForResults(column) || ScoresWithOutcomes(column)) || !HoldsResults(column)) {
      return false;
    }
    return true;
  });
}

// One outcome as the question says it: the pattern of its words, the names of a column that
// counts it, and the letters its result cells begin with.
struct Outcome {
  const RE2* pattern;
  const RE2* columns;
  std::string_view letters;
};
const std::array<Outcome, 3>& Outcomes() {
  // A streak is named for its games' outcome ("the longest winning streak").
  static const RE2 kWinWords(
      R"(\b(winning\s+(?:streak|run)|win\s+streak|wins|win|won|victory|victories)\b)");
  static const RE2 kWinColumns(R"(\b(?:w|wins?|won|victories)\b)");
  static const RE2 kLossWords(
      R"(\b(losing\s+(?:streak|run)|loss\s+streak|losses|loss|lost|lose|loses)\b)");
  static const RE2 kLossColumns(R"(\b(?:l|loss|losses|lost|defeats)\b)");
  static const RE2 kDrawWords(R"(\b(draws|draw|drew|drawn|ties|tie|tied)\b)");
  static const RE2 kDrawColumns(R"(\b(?:d|t|draws?|drawn|ties?|tied)\b)");
  static const std::array<Outcome, 3> kOutcomes = {{
      {&kWinWords, &kWinColumns, "w"},
      {&kLossWords, &kLossColumns, "l"},
      {&kDrawWords, &kDrawColumns, "dt"},
  }};
  return kOutcomes;
}

// The letter the outcome's cells begin with in the column: the one of its letters that some
// cell begins with; nullopt when none does or two do ("D" and "T"), or when a cell that begins
// with it is no result of it, which "begins with" would take in.
std::optional<char> LetterIn(const VColumn& column, std::string_view letters) {
  std::optional<char> found;
  for (const std::string& cell : column.samples) {
    const std::string lower = Lower(TrimSpace(cell));
    if (lower.empty() || letters.find(lower.front()) == std::string_view::npos) continue;
    const std::optional<char> letter = ResultLetter(cell);
    if (letter != lower.front()) return std::nullopt;
    if (found && *found != *letter) return std::nullopt;
    found = letter;
  }
  return found;
}

// True when a number column beside the results can be no one game's count, each row being one
// game, which is won, lost or drawn once at most: from 0 or 1 it reaches 2 or more and holds
// every whole number between, as the tally so far does row after row (Wins 1, 1, 2, 3, 3).
// Added up, such a tally counts each game again on every later row.
bool RunningTally(const VColumn& column) {
  if (column.kind != "number" || !column.least || !column.most || column.distinct < 0) {
    return false;
  }
  constexpr double kPastOneGame = 2;
  const double least = *column.least;
  const double most = *column.most;
  return (least == 0 || least == 1) && most >= kPastOneGame && most == std::floor(most) &&
         static_cast<double>(column.distinct) == most - least + 1;
}

// True for a column whose cells may count games: a number column other than a running tally,
// or a text one of figures ("10–6"); a text column of names ("Win" naming the winning pitcher)
// counts none. A text column with no samples may be either.
bool CountsGames(const VColumn& column) {
  if (column.kind == "number") return !RunningTally(column);
  return std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
    const std::string_view text = TrimSpace(cell);
    return text.empty() || absl::ascii_isdigit(static_cast<unsigned char>(text.front()));
  });
}

// True when another column of the table counts the outcome itself (a "Wins", "W" or "Home wins"
// column).
bool CountedByAColumn(const VTable& table, const VColumn& results, const Outcome& outcome) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &results && !column.hidden && CountsGames(column) &&
           RE2::PartialMatch(Words(column.name), *outcome.columns);
  });
}

// Keeps the rows of one outcome: the one cell that writes it where there is one ("Loss"), else
// the cells that begin with its letter ("W 45–7", "W 31–10"). In a score column every game has
// a cell of its own, and a lone sampled one stands for no others.
void SetOutcome(Filter& filter, const VColumn& results, char letter) {
  std::vector<const std::string*> cells;
  for (const std::string& cell : results.samples) {
    if (ResultLetter(cell) == letter) cells.push_back(&cell);
  }
  if (cells.size() == 1 && !ScoresWithOutcomes(results)) {
    filter.op = "=";
    filter.values = {*cells.front()};
    return;
  }
  filter.op = "starts_with";
  filter.values = {std::string(1, absl::ascii_toupper(static_cast<unsigned char>(letter)))};
}

// Turns a filter on one plain outcome cell of the results ("Win", from the word "wins") into
// the rows whose result begins with its letter, which holds its other forms too ("Win (OT)").
void WidenOutcomeFilters(Road& road, const VColumn& results) {
  for (Filter& filter : road.out.choices.filters) {
    if (!EqualFold(filter.column, results.name) || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_string()) {
      continue;
    }
    const std::string cell = Lower(TrimSpace(filter.values.front().get<std::string>()));
    const std::optional<char> letter = ResultLetter(cell);
    static const RE2 kPlain(R"(^[a-z]+$)");
    if (!letter || !RE2::FullMatch(cell, kPlain) ||
        LetterIn(results, std::string_view(&*letter, 1)) != letter) {
      continue;
    }
    SetOutcome(filter, results, *letter);
  }
}

// The outcome a column beside the results is named for, where its figures count no games: a
// running tally ("Wins" 1, 1, 2, 3), or names ("Win" naming the winning pitcher) where the
// question counts that outcome in the plural ("how many wins"). Null for any other column.
const Outcome* OutcomeOfNoCount(const Road& road, const VColumn& column) {
  const Outcome* named = nullptr;
  for (const Outcome& outcome : Outcomes()) {
    if (RE2::PartialMatch(Words(column.name), *outcome.columns)) {
      named = &outcome;
      break;
    }
  }
  if (named == nullptr || CountsGames(column)) return nullptr;
  if (column.kind == "number") return named;
  static const RE2 kCounted(R"(\b(wins|losses|draws|ties|victories|defeats)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  bool said = false;
  while (!said && RE2::FindAndConsume(&rest, kCounted, &word)) {
    said = RE2::PartialMatch(word, *named->pattern) || RE2::PartialMatch(word, *named->columns);
  }
  return said ? named : nullptr;
}

// An outcome word said in the question that no step read yet.
struct SaidOutcome {
  size_t start = 0;
  size_t end = 0;
  const Outcome* outcome = nullptr;
};

// The free outcome words of the question, outcome by outcome.
std::vector<SaidOutcome> FreeOutcomeWords(const Road& road) {
  std::vector<SaidOutcome> said;
  for (const Outcome& outcome : Outcomes()) {
    re2::StringPiece rest(road.lowered);
    re2::StringPiece word;
    while (RE2::FindAndConsume(&rest, *outcome.pattern, &word)) {
      const size_t start = road.OffsetOf(word);
      if (road.Free(start, start + word.size())) {
        said.push_back({start, start + word.size(), &outcome});
      }
    }
  }
  return said;
}

// An outcome counted ("wins", "losses") over a column named for results that holds other cells
// ("Winner", "Runner-up", "OTL") is a condition no reading here can keep: it is marked as not
// understood, so that it is not read as the rows counted ("how many wins" counting every row).
// A verb ("won") is left to the steps that read verbs.
void MarkOutcomeUnread(Road& road, const VTable& table) {
  static const RE2 kCounted(R"(^(?:wins|losses|draws|ties|victories)$)");
  const bool named =
      std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
        return column.kind == "text" && !column.hidden && NamedForResults(column);
      });
  if (!named) return;
  for (const SaidOutcome& one : FreeOutcomeWords(road)) {
    const std::string_view word =
        std::string_view(road.lowered).substr(one.start, one.end - one.start);
    if (!RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kCounted)) continue;
    road.Take(one.start, one.end);
    road.out.leftover.emplace_back(road.question.substr(one.start, one.end - one.start));
  }
}

// Takes the words that name the side or the season the whole table is about ("for the team",
// "during the season", "over the course of the season", "this team"): a table of one side's games
// holds nothing else. Not where a column is named so, which would make them a condition, and
// the season only where the table may hold one season's games: over games of 2019 and 2020,
// "this season" is one of them, which no reading here picks, and the words are left unread.
void TakeWholeTableWords(Road& road, const VTable& table) {
  static const RE2 kWords(
      R"(\b((?:(?:for|of|by|during|in|over|throughout)\s+)?(?:the\s+course\s+of\s+)?(?:the|this|that|their)\s+(?:entire\s+|whole\s+)?(?:team|season)(?:'s)?)\b)");
  static const RE2 kNamed(R"(\b(?:team|season)s?\b)");
  const bool named = std::any_of(
      table.Columns().begin(), table.Columns().end(),
      [](const VColumn& column) { return RE2::PartialMatch(Words(column.name), kNamed); });
  if (named) return;
  static const RE2 kSeason(R"(\bseason\b)");
  const bool one_season = TableKeepsOneSeason(table);
  re2::StringPiece rest(road.lowered);
  re2::StringPiece words;
  while (RE2::FindAndConsume(&rest, kWords, &words)) {
    if (!one_season && RE2::PartialMatch(words, kSeason)) continue;
    road.TakeIfFree(words);
  }
}

// "The total wins" asks for the number of them: the rows kept are counted, where nothing else
// is measured.
void CountTotalOutcomes(Road& road, size_t outcome_at) {
  static const RE2 kTotal(R"(\b(total)\s+$)");
  const std::string_view before = std::string_view(road.lowered).substr(0, outcome_at);
  re2::StringPiece total;
  if (!road.out.choices.measures.empty() ||
      !RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kTotal, &total)) {
    return;
  }
  const size_t start = road.OffsetOf(total);
  if (!road.Free(start, start + total.size())) return;
  road.Take(start, start + total.size());
  road.out.choices.measures.push_back(Measure{.column = "*", .agg = "count", .from = "user"});
}

// True when the outcome word is a verb with an object that is a figure or a number of things
// ("drew the most attendees", "drew 40,000 fans", "won the most medals", "won more titles"):
// the verb says what was got, not how a game ended. Games or matches counted ("won the most
// games") still ask for the games of that outcome.
// `object` is set to the bytes of the object's noun.
bool VerbWithFigureObject(const Road& road, const SaidOutcome& one,
                          std::pair<size_t, size_t>& object) {
  static const RE2 kVerb(R"(^(?:win|won|lose|lost|draw|drew|drawn|tie|tied)$)");
  static const RE2 kObject(
      R"(^\s+(?:(?:a\s+total\s+of|the\s+(?:most|fewest|least|highest|lowest|largest|)"
      R"(smallest|biggest|greatest)(?:\s+(?:number|amount)\s+of)?|more|fewer|less|most)\s+|)"
      R"((?:(?:over|about|around|nearly|almost|only|just|at\s+least|at\s+most)\s+)?)"
      R"([$£€]?[0-9][0-9,.]*(?:\s*(?:k|m|million|thousand))?\s+)([a-z]+))");
  static const RE2 kNotAnObject(
      R"(^(?:games?|matches|match|times?|fixtures?|contests?|bouts?|fights?|races?|rounds?|)"
      R"(events?|of|to|and|or|in|at|on|against|by|with|over|under|for|from|than|as|the|a|an)$)");
  const std::string_view lowered(road.lowered);
  const std::string_view word = lowered.substr(one.start, one.end - one.start);
  if (!RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kVerb)) return false;
  const std::string_view after = lowered.substr(one.end);
  re2::StringPiece noun;
  if (!RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kObject, &noun) ||
      RE2::FullMatch(noun, kNotAnObject)) {
    return false;
  }
  object = {road.OffsetOf(noun), road.OffsetOf(noun) + noun.size()};
  return true;
}

// A verb whose object was read as the figure ranked or kept ("drew the most attendees" over
// Attendance) only says how the figure came: it is taken with it.
void TakeVerbOfFigure(Road& road, const SaidOutcome& one, std::pair<size_t, size_t> object) {
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool figure_read =
      !measures.empty() && std::none_of(measures.begin(), measures.end(), [](const Measure& m) {
        return m.agg == "count" || m.agg == "count_distinct";
      });
  if (figure_read && !road.Free(object.first, object.second)) road.Take(one.start, one.end);
}

// True when the outcome is said with "by" and no side after it ("how many points did they win
// by", "won by 3 or more"): the margin asked, which no column of results holds. "Games won by
// Kenya", with a value read after "by", names who won.
bool MarginSaid(const Road& road, const SaidOutcome& one) {
  static const RE2 kBy(R"(^\s+by\b\s*(?:the\s+)?([a-z0-9]*))");
  static const RE2 kNoSide(
      R"(^(?:[0-9].*|against|over|versus|vs|in|at|on|during|when|more|less|fewer|than|under|a|an|)"
      R"(how|what|only|just|exactly|about|around|nearly|almost|double|two|three|four|five|ten)$)");
  re2::StringPiece next;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(one.end), kBy, &next)) return false;
  const size_t start = road.OffsetOf(next);
  return next.empty() || RE2::FullMatch(next, kNoSide) || road.Free(start, start + next.size());
}

// True when the outcome names a margin ("the margin of victory", "margin of the defeat"): the
// words of a figure of the score, which the reader of scores keeps to the games of the outcome.
bool NamesMargin(const Road& road, const SaidOutcome& one) {
  static const RE2 kMarginOf(R"(\bmargins?\s+of\s+(?:the\s+)?$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), one.start), kMarginOf);
}

// True when the outcome is said in a clause of time ("played before they lost", "after their
// first win", "until they won"): it places the games asked for among the others, and keeps no
// games of its own.
bool SaidInTimeClause(const Road& road, const SaidOutcome& one) {
  static const RE2 kTime(
      R"(\b(?:before|after|until|till|since|prior\s+to)\s+(?:[a-z']+\s+){0,3}$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), one.start), kTime);
}

// Where each value kept of an opponent column stands in the question, in the order of the
// filters and their values.
std::vector<size_t> OpponentValuesSaid(const Road& road, const VTable& table) {
  std::vector<size_t> starts;
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || !OpponentColumn(*column)) continue;
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      for (const auto& [start, end] : WordIndex(road.lowered, BareCell(value.get<std::string>()))) {
        starts.push_back(start);
      }
    }
  }
  return starts;
}

// How an opponent said right after an outcome word ties the two: "won by Rovers", "losses by
// Rovers" are Rovers' outcome, the other way round for the side the table is of; "wins for
// Rovers" may be theirs or the side's, which no reading here tells apart, and "wins did Rovers
// have" are Rovers' own, left to no reading as "did Rovers win" is.
enum class SideAfter { kNone, kBy, kUnclear };

// The tie of the opponent said after the outcome word; `joined_end` is set to where the words
// joining them ("by", "by the") end.
SideAfter OpponentSaidAfter(const Road& road, const VTable& table, const SaidOutcome& one,
                            size_t& joined_end) {
  static const RE2 kBy(R"(^\s+by\s+(?:the\s+)?$)");
  static const RE2 kUnclear(R"(^\s+(?:for|of|did|do|does|has|have|had)\s+(?:the\s+)?$)");
  const std::string_view lowered(road.lowered);
  for (const size_t start : OpponentValuesSaid(road, table)) {
    if (start < one.end) continue;
    const std::string_view between = lowered.substr(one.end, start - one.end);
    const re2::StringPiece piece(between.data(), between.size());
    if (RE2::FullMatch(piece, kBy)) {
      joined_end = start;
      return SideAfter::kBy;
    }
    if (RE2::FullMatch(piece, kUnclear)) return SideAfter::kUnclear;
  }
  return SideAfter::kNone;
}

// The outcome of the side the table is of when the opponent had `outcome`: a win is its loss,
// a loss its win, and a draw a draw.
const Outcome* OtherSidesOutcome(const Outcome* outcome) {
  const std::array<Outcome, 3>& all = Outcomes();
  if (outcome == &all[0]) return &all[1];
  if (outcome == &all[1]) return &all[0];
  return outcome;
}

// Reads the free outcome words of the question as a filter on the results.
void ReadOutcomeWords(Road& road, const VTable& table, const VColumn& results) {
  std::vector<SaidOutcome> said = FreeOutcomeWords(road);
  if (std::any_of(said.begin(), said.end(), [&](const SaidOutcome& one) {
        return MarginSaid(road, one) || NamesMargin(road, one) || SaidInTimeClause(road, one);
      })) {
    return;
  }
  // "drew the most attendees": a verb of what was got keeps no outcome.
  std::vector<SaidOutcome> outcomes;
  for (const SaidOutcome& one : said) {
    std::pair<size_t, size_t> object;
    if (VerbWithFigureObject(road, one, object)) {
      TakeVerbOfFigure(road, one, object);
    } else {
      outcomes.push_back(one);
    }
  }
  said = std::move(outcomes);
  if (said.empty()) return;
  const Outcome* asked = said.front().outcome;
  // "wins and losses": two outcomes at once are no one condition.
  const auto other = [&](const SaidOutcome& one) { return one.outcome != asked; };
  if (std::any_of(said.begin(), said.end(), other)) return;
  // "won by Rovers": the opponent's win keeps the side's losses. Outcomes said of both sides at
  // once, or of a side the words do not tell, are no one condition.
  std::vector<size_t> ends;
  std::optional<SideAfter> side;
  for (const SaidOutcome& one : said) {
    size_t end = one.end;
    const SideAfter tie = OpponentSaidAfter(road, table, one, end);
    if (tie == SideAfter::kUnclear || (side && *side != tie)) {
      // Left free, "wins" would be read as the rows counted: it is marked as not understood.
      for (const SaidOutcome& word : said) {
        road.Take(word.start, word.end);
        road.out.leftover.emplace_back(road.question.substr(word.start, word.end - word.start));
      }
      return;
    }
    side = tie;
    ends.push_back(end);
  }
  const Outcome* kept = side == SideAfter::kBy ? OtherSidesOutcome(asked) : asked;
  if (CountedByAColumn(table, results, *asked) || CountedByAColumn(table, results, *kept)) return;
  const std::optional<char> letter = LetterIn(results, kept->letters);
  if (!letter) return;
  for (const SaidOutcome& one : said) {
    if (OpponentSaidFirst(road, table, one.start)) return;
  }
  for (size_t i = 0; i < said.size(); ++i) road.Take(said[i].start, ends[i]);
  Filter filter{.column = results.name, .from = "user"};
  SetOutcome(filter, results, *letter);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(said.front().start, said.front().end - said.front().start),
             "”", kept != asked ? " by the opponent" : "", " keeps the rows whose ", results.name,
             " ", filter.op == "=" ? "is " : "begins with ", ValueText(filter.values.front())));
  road.out.choices.filters.push_back(std::move(filter));
  CountTotalOutcomes(road, said.front().start);
}

}  // namespace

bool OpponentSaidFirst(const Road& road, const VTable& table, size_t at) {
  static const RE2 kPreposition(
      R"(\b(?:against|to|vs\.?|versus|v|over|by|with|at|from|for|on|in|facing|playing|beat|beating)\s*$)");
  for (const size_t start : OpponentValuesSaid(road, table)) {
    if (start >= at) continue;
    const std::string_view before = std::string_view(road.lowered).substr(0, start);
    if (!RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kPreposition)) {
      return true;
    }
  }
  return false;
}

void ReadResultWords(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // Every question passes here: the columns are looked at only when an outcome is said.
  const auto said = [&](const Outcome& outcome) {
    return RE2::PartialMatch(road.lowered, *outcome.pattern);
  };
  if (std::none_of(Outcomes().begin(), Outcomes().end(), said)) return;
  const VColumn* results = ResultColumn(*table);
  if (results == nullptr) {
    MarkOutcomeUnread(road, *table);
    return;
  }
  WidenOutcomeFilters(road, *results);
  ReadOutcomeWords(road, *table, *results);
  const std::vector<Filter>& filters = road.out.choices.filters;
  if (std::any_of(filters.begin(), filters.end(),
                  [&](const Filter& filter) { return EqualFold(filter.column, results->name); })) {
    TakeWholeTableWords(road, *table);
  }
}

bool OutcomeCountedOfNoCount(Road& road, const VTable* table) {
  if (table == nullptr) return false;
  Choices& choices = road.out.choices;
  const auto no_count = [&](const Measure& measure) {
    const VColumn* column = table->Column(measure.column);
    return measure.measure_id == 0 && column != nullptr &&
           OutcomeOfNoCount(road, *column) != nullptr;
  };
  const auto figure = std::find_if(choices.measures.begin(), choices.measures.end(), no_count);
  if (figure == choices.measures.end()) return false;
  const VColumn* results = ResultColumn(*table);
  // Without results the rows may be no games, and the column no tally of them.
  if (results == nullptr) return false;
  const VColumn& column = *table->Column(figure->column);
  const std::optional<char> letter = LetterIn(*results, OutcomeOfNoCount(road, column)->letters);
  // A tally is counted where it was added up, names where they were counted.
  const bool counted = column.kind == "number"
                           ? figure->agg == "sum"
                           : figure->agg == "count" || figure->agg == "count_distinct";
  const bool grouped_by_it =
      std::any_of(choices.groupings.begin(), choices.groupings.end(),
                  [&](const Grouping& grouping) { return grouping.column == column.name; });
  if (choices.measures.size() != 1 || !counted || !PlainFigure(*figure) || !letter ||
      grouped_by_it) {
    road.out.hints.push_back(
        StrCat(column.name, " counts no games, and no figure of it is a number of them"));
    return true;
  }
  // The rows may be kept to the outcome already, by its word read over the results.
  Filter outcome{.column = results->name, .from = "user"};
  SetOutcome(outcome, *results, *letter);
  bool kept = false;
  for (const Filter& filter : choices.filters) {
    if (!EqualFold(filter.column, results->name)) continue;
    if (filter.op != outcome.op || filter.values != outcome.values) return true;
    kept = true;
  }
  std::erase_if(road.measure_at, [&](const auto& at) { return at.first == column.name; });
  *figure = Measure{.name = figure->name, .column = "*", .agg = "count", .from = "user"};
  road.out.hints.push_back(StrCat(column.name, " counts no games, so the games of ", results->name,
                                  " ", outcome.op == "=" ? "" : "beginning with ",
                                  ValueText(outcome.values.front()), " are counted"));
  if (!kept) choices.filters.push_back(std::move(outcome));
  return false;
}

}  // namespace ks::answer::internal
