// Conditions on a column of scores kept as text ("3–1", "W 23-2"): a score said in the question
// keeps the games of that score ("in what stadium did A defeat B 8-0", "the first game to have a
// 0-2 score"), and a figure of the score set against a number keeps the games it passes ("how
// many games had a score difference greater than 5", "in how many games was the total score
// more than 180", "how many games were won by more than 3 goals", "on what date did both teams
// score less than 10 points each", "in how many games did the winning team score at least
// twenty points"). One side's number is read only where the table keeps the home and the away
// team on either side of the score ("who was the only away team to score 5 points"). Also the
// widest or narrowest margin of the games of one outcome and the highest scoring game. Over the
// record of one team whose every cell leads with its outcome ("W 39–7"), its own number and the
// opponent's are known too: "how many games did they score more than 30 points", "the fewest
// points they scored", "how many points did the opponents score". Only over
// the table's one column of scores, where no number column keeps the figure itself.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/question_words.h"
#include "answer/reader_road.h"
#include "answer/score_cells.h"
#include "answer/two_numbers.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True for a text column of scores named as one ("Score", "Result", "Final score",
// "Result/Score"). Cells of the same shape also keep records of wins and losses ("10–2") and
// heights ("6–2"), whose two numbers are no two sides.
bool ScoreColumn(const VColumn& column) {
  static const RE2 kScoreName(
      R"(^(?:(?:final|match|game|full|time|ft|score|scores|result|results|scoreline|res)\s*)+$)");
  static const RE2 kScoreWord(R"(\b(?:score|scores|result|results|scoreline|res|ft)\b)");
  return PairKindOf(column) == PairKind::kScore && RE2::FullMatch(column.words, kScoreName) &&
         RE2::PartialMatch(column.words, kScoreWord);
}

// The table's one column of scores; where it has several ("Score" of a goal beside the match's
// "Result"), the one whose name the question says; null when none is sure.
const VColumn* TheScoreColumn(const Road& road, const VTable& table) {
  if (const VColumn* only = OnlyColumnWhere(table, ScoreColumn)) return only;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (!ScoreColumn(column)) return false;
    const RE2 named(StrCat(R"(\b)", RE2::QuoteMeta(column.words), R"(\b)"));
    return RE2::PartialMatch(road.lowered, named);
  });
}

// True when a visible number column keeps a figure of the games by itself ("Goals", "Margin",
// "Points"): a figure asked is then read there, not in the score.
bool FigureKeptApart(const VTable& table) {
  static const RE2 kFigure(R"(\b(?:goals?|points?|pts|runs?|margin|difference|diff|total|gd)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && column.kind == "number" &&
           RE2::PartialMatch(Words(column.name), kFigure);
  });
}

// True when some sampled cell leads with the outcome ("W 28–21"): the cells then say which
// games were won, and the order of the two numbers says nothing of who won.
bool OutcomeLettered(const VColumn& score) {
  static const RE2 kLettered(R"(^\s*[A-Za-z])");
  return std::any_of(score.samples.begin(), score.samples.end(),
                     [](const std::string& cell) { return RE2::PartialMatch(cell, kLettered); });
}

// True when the table keeps the two sides in columns of their own, home and away: a score's
// larger number is then one game's winner, whichever side it was.
bool SidesApart(const VTable& table) {
  static const RE2 kHome(R"(\b(?:home|team\s+1|team\s+a)\b)");
  static const RE2 kAway(R"(\b(?:away|visitor|visitors|visiting|team\s+2|team\s+b)\b)");
  const auto named = [&](const RE2& pattern) {
    return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& c) {
      return !c.hidden && c.kind == "text" && RE2::PartialMatch(Words(c.name), pattern);
    });
  };
  return named(kHome) && named(kAway);
}

// The column of one side's teams ("home" or "away"); null when not one.
const VColumn* SideTeam(const VTable& table, const VColumn& score, std::string_view side) {
  static const RE2 kHome(R"(\bhome\b)");
  static const RE2 kAway(R"(\b(?:away|visitor|visitors|visiting)\b)");
  const RE2& pattern = side == "home" ? kHome : kAway;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return !column.hidden && column.kind == "text" && &column != &score &&
           RE2::PartialMatch(column.words, pattern);
  });
}

// True when every cell of the score leads with the outcome of the one side the table is the
// record of, so that its own number is known in each: no home and away team columns stand
// beside it, and no column of teams other than the opponents' could hold a team of each row
// whose outcome the cell gives.
bool OwnSideSure(const VTable& table, const VColumn& score) {
  if (!OutcomeLetteredScores(score) || SidesApart(table)) return false;
  static const RE2 kTeam(R"(\b(?:team|teams|club|clubs|side|sides)\b)");
  static const RE2 kOpponent(R"(\b(?:opponents?|opposing|opposition)\b)");
  return std::none_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && column.kind == "text" && RE2::PartialMatch(column.words, kTeam) &&
           !RE2::PartialMatch(column.words, kOpponent);
  });
}

// Which of a score's numbers is the side's ("first" or "second"), where the table keeps the
// home and the away team in columns of their own with the score between them, in the order the
// cells write their numbers ("Home | Score | Away", "Visitor | Score | Home"); "" otherwise.
std::string_view SideOfScore(const VTable& table, const VColumn& score, std::string_view side) {
  const VColumn* home = SideTeam(table, score, "home");
  const VColumn* away = SideTeam(table, score, "away");
  if (home == nullptr || away == nullptr) return "";
  const bool home_first = home < &score && &score < away;
  const bool away_first = away < &score && &score < home;
  if (!home_first && !away_first) return "";
  return (side == "home") == home_first ? "first" : "second";
}

// The column whose different values the reading counts, where they are not the rows themselves
// (a column whose every row holds its own value); null otherwise.
const VColumn* ValuesCounted(const Choices& choices, const VTable& table) {
  if (choices.measures.size() != 1 || choices.measures.front().agg != "count_distinct") {
    return nullptr;
  }
  const VColumn* column = table.Column(choices.measures.front().column);
  if (column == nullptr) return nullptr;
  const bool row_key =
      table.rows > 0 && column->distinct == table.rows && column->filled == table.rows;
  return row_key ? nullptr : column;
}

// The reading may hold conditions, a count of the rows, a list of columns or the cells of one
// column to show; nothing that a condition on the scores could change the sense of.
// `side_team`: the column of one side's teams, whose different values may be counted where the
// condition is on that side's number ("how many away teams scored 5"); null for none.
bool ConditionsCanBeAdded(const Road& road, const VTable& table, const VColumn& score,
                          const VColumn* side_team) {
  const Choices& choices = road.out.choices;
  const VColumn* counted = ValuesCounted(choices, table);
  const bool rows_counted =
      choices.measures.size() == 1 &&
      ((choices.measures.front().agg == "count" && choices.measures.front().column == "*") ||
       (choices.measures.front().agg == "count_distinct" &&
        (counted == nullptr || counted == side_team)));
  const bool plain_groups =
      std::all_of(choices.groupings.begin(), choices.groupings.end(),
                  [](const Grouping& grouping) { return grouping.grain.empty(); });
  return (choices.measures.empty() || rows_counted) && plain_groups && !choices.period &&
         !choices.compare && !choices.having && choices.share_of.empty() &&
         road.out.shortcut.empty() && !road.out.wants_share && !road.out.wants_change &&
         !road.out.wants_trend &&
         std::none_of(choices.filters.begin(), choices.filters.end(),
                      [&](const Filter& filter) { return filter.column == score.name; });
}

// Drops the score's column as a grouping or a column shown where only its name was said
// ("score" in "a score difference"): the condition now says what the name was for.
void DropScoreShown(Choices& choices, const VColumn& score) {
  std::erase_if(choices.groupings,
                [&](const Grouping& grouping) { return grouping.column == score.name; });
  std::erase(choices.columns, score.name);
}

void AddCondition(Road& road, const VColumn& score, std::string_view pair, std::string_view op,
                  int value) {
  road.out.choices.filters.push_back(Filter{.column = score.name,
                                            .op = std::string(op),
                                            .values = {value},
                                            .from = "user",
                                            .pair = std::string(pair)});
}

// The comparison word's operator, as a bound of "more than 5" or "5 or more" reads.
std::string_view OperatorOf(std::string_view word) {
  static const RE2 kAbove(
      R"(more\s+than|greater\s+than|over|above|higher\s+than|larger\s+than|bigger\s+than)");
  static const RE2 kAtLeast(
      R"(at\s+least|no\s+less\s+than|no\s+fewer\s+than|or\s+(?:more|greater|higher|over))");
  static const RE2 kBelow(R"(less\s+than|fewer\s+than|under|below|lower\s+than|smaller\s+than)");
  static const RE2 kAtMost(R"(at\s+most|no\s+more\s+than|or\s+(?:less|fewer|lower))");
  if (RE2::FullMatch(word, kAbove)) return ">";
  if (RE2::FullMatch(word, kAtLeast)) return ">=";
  if (RE2::FullMatch(word, kBelow)) return "<";
  if (RE2::FullMatch(word, kAtMost)) return "<=";
  return "=";
}

// "8-0" said of the games: the cells of that score. Said with the outcome ("defeat B 8-0",
// "won 3-1") or over cells that lead with it, the winner's number comes first whatever the
// cell's order; otherwise the cell's order is the question's ("a 0-2 score" is no 2–0).
bool ReadScoreSaid(Road& road, const VColumn& score) {
  const std::optional<SaidScore> said = ScoreSaidIn(road.lowered);
  if (!said || !road.Free(said->at, said->at + said->size)) return false;
  static const RE2 kOutcome(
      R"(\b(?:beat|beats|beaten|beating|defeat|defeats|defeated|defeating|won|win|wins|winning|)"
      R"(lost|lose|loses|losing|victory|victories|loss|losses|drew|draw|tied)\b)");
  const bool either_order = OutcomeLettered(score) || RE2::PartialMatch(road.lowered, kOutcome);
  if (either_order) {
    AddCondition(road, score, "high", "=", std::max(said->first, said->second));
    AddCondition(road, score, "low", "=", std::min(said->first, said->second));
  } else {
    AddCondition(road, score, "first", "=", said->first);
    AddCondition(road, score, "second", "=", said->second);
  }
  road.Take(said->at, said->at + said->size);
  // "The score was", "a score of", "a result of": the name of the column the score is held in.
  static const RE2 kNamed(R"(\b((?:score|result)(?:\s+(?:was|is|of))?)\s+(?:an?\s+)?$)");
  re2::StringPiece named;
  if (RE2::PartialMatch(road.lowered.substr(0, said->at), kNamed, &named)) road.TakeIfFree(named);
  static const RE2 kNamedAfter(R"(^\s*(score|result)\b)");
  if (RE2::PartialMatch(road.lowered.substr(said->at + said->size), kNamedAfter, &named)) {
    road.TakeIfFree(named);
  }
  DropScoreShown(road.out.choices, score);
  road.out.hints.push_back(StrCat("“", road.question.substr(said->at, said->size), "” is a ",
                                  score.name, " of ", said->first, " and ", said->second));
  return true;
}

// "A score difference greater than 5", "the total score more than 180", "won by more than 3
// goals", "both teams scored less than 10 points each": a figure of each score set against a
// number. `plain`: ConditionsCanBeAdded with no side's team, as the caller found it.
bool ReadFigureBound(Road& road, const VTable& table, const VColumn& score, bool plain) {
  // The comparison perhaps, the number, and a trailing "or more" perhaps.
  static const std::string kBound =
      R"((?:(more\s+than|greater\s+than|over|above|higher\s+than|larger\s+than|bigger\s+than|)"
      R"(at\s+least|no\s+less\s+than|no\s+fewer\s+than|less\s+than|fewer\s+than|under|below|)"
      R"(lower\s+than|smaller\s+than|at\s+most|no\s+more\s+than)\s+)?)"
      R"((\d{1,3}|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|fifteen|twenty|)"
      R"(fifty|hundred))"
      R"((?:\s+(or\s+(?:more|greater|higher|over|less|fewer|lower)))?)";
  static const std::string kUnit = R"((?:\s+(?:total\s+)?(?:goals|points|runs))?)";
  // Group 1: the figure's words.
  static const RE2 kFigure(
      StrCat(R"(\b((?:score|goal|point)\s+difference|difference\s+in\s+(?:the\s+)?scores?|)",
             R"((?:winning\s+)?margin(?:\s+of\s+victory)?|)",
             R"((?:total|combined|aggregate)\s+(?:score|goals|points|runs)|)",
             R"(total\s+(?:number\s+of\s+)?(?:goals|points|runs)(?:\s+scored)?)",
             R"()\s+(?:(?:of|was|is|were|being)\s+)?)", kBound, kUnit, R"(\b)"));
  // "Won by more than 3 goals", "lost by 10 or more points".
  static const RE2 kBy(StrCat(R"(\b((?:won|win|wins|winning|lost|lose|loses|losing)\s+by)\s+)",
                              kBound, kUnit, R"(\b)"));
  // "Both teams scored less than 10 points each": the larger number below, or the smaller above.
  static const RE2 kBoth(
      StrCat(R"(\b(both\s+(?:teams|sides)\s+(?:scored|score|scoring|had|got))\s+)", kBound, kUnit,
             R"(\b)"));
  // "How many away teams scored 5 or more", "the only home team to score 4 goals": one side's
  // number, where the table keeps that side's team beside the score.
  static const RE2 kSide(
      StrCat(R"(\b((home|away|visiting|visitor|visitors)\s+(?:teams?|sides?|clubs?)\s+)",
             R"((?:(?:that|who|which)\s+)?(?:to\s+)?(?:scored|score|scores|scoring|had|got))\s+)",
             kBound, kUnit, R"(\b)"));
  // "The winning team scored at least twenty points": the winner's number is the larger.
  static const RE2 kWinner(
      StrCat(R"(\b(((?:winning|losing)\s+(?:team|side|club)|winners?|losers?)\s+)",
             R"((?:(?:that|who|which)\s+)?(?:scored|score|scores|scoring|had|got))\s+)", kBound,
             kUnit, R"(\b)"));
  // "They scored at least 20 points", "an opponent that scored only 7 points": the side the
  // table is the record of, or its opponent, where each cell leads with that side's outcome.
  // The opponent's noun is left to name the column it is read from.
  static const std::string kOnly = R"((?:(?:only|just|exactly)\s+)?)";
  static const RE2 kOwn(
      StrCat(R"(\b((?:they|we|the\s+team|this\s+team)\s+(?:scored|score|scoring|had|got)\s+)",
             kOnly, R"())", kBound, kUnit, R"(\b)"));
  static const RE2 kOther(
      StrCat(R"(\b(?:opponents?|opposing\s+(?:teams?|sides?)|opposition|other\s+(?:team|side))\s+)",
             R"(((?:(?:that|who|which)\s+)?(?:to\s+)?(?:scored|score|scores|scoring|had|got)\s+)",
             kOnly, R"())", kBound, kUnit, R"(\b)"));
  re2::StringPiece words, compare, number, after, side;
  std::string_view pair;
  bool outcome = false;
  bool both = false;
  if (plain && RE2::PartialMatch(road.lowered, kFigure, &words, &compare, &number, &after)) {
    static const RE2 kTotal(R"(^(?:total|combined|aggregate))");
    pair = RE2::PartialMatch(words, kTotal) ? "total" : "margin";
  } else if (plain && RE2::PartialMatch(road.lowered, kBy, &words, &compare, &number, &after)) {
    pair = "margin";
    outcome = true;
  } else if (RE2::PartialMatch(road.lowered, kSide, &words, &side, &compare, &number, &after)) {
    const std::string_view said_side = side == "home" ? "home" : "away";
    pair = SideOfScore(table, score, said_side);
    if (pair.empty() ||
        !ConditionsCanBeAdded(road, table, score, SideTeam(table, score, said_side))) {
      return false;
    }
  } else if (plain && RE2::PartialMatch(road.lowered, kOwn, &words, &compare, &number, &after)) {
    if (!OwnSideSure(table, score)) return false;
    pair = "own";
  } else if (plain && RE2::PartialMatch(road.lowered, kOther, &words, &compare, &number, &after)) {
    // "In how many games did the opponent score 7": the opponent is who scored, no group of
    // the count.
    const Choices& choices = road.out.choices;
    if (!OwnSideSure(table, score) || (!choices.measures.empty() && !choices.groupings.empty())) {
      return false;
    }
    pair = "other";
  } else if (plain &&
             RE2::PartialMatch(road.lowered, kWinner, &words, &side, &compare, &number, &after)) {
    static const RE2 kLoser(R"(^los)");
    pair = RE2::PartialMatch(side, kLoser) ? "low" : "high";
  } else if (plain && RE2::PartialMatch(road.lowered, kBoth, &words, &compare, &number, &after)) {
    // Both sides at a bound asks for a comparison: "both scored 2" is a draw, read as the score.
    if (compare.empty() && after.empty()) return false;
    both = true;
  } else {
    return false;
  }
  if (!after.empty() && !compare.empty()) return false;  // "more than 5 or more" says it twice
  const size_t start = road.OffsetOf(words);
  const size_t end =
      (after.empty() ? road.OffsetOf(number) + number.size() : road.OffsetOf(after) + after.size());
  // "Score" may already be read as the column shown, and "or more" as a bound no figure took;
  // the number may not be read.
  const size_t compare_at = compare.empty() ? road.OffsetOf(number) : road.OffsetOf(compare);
  if (!road.Free(compare_at, road.OffsetOf(number) + number.size())) return false;
  const std::string_view number_word = NumberWord(std::string_view(number.data(), number.size()));
  int value = 0;
  if (!absl::SimpleAtoi(number_word.empty() ? std::string(number.data(), number.size())
                                            : std::string(number_word),
                        &value)) {
    return false;
  }
  const std::string_view op =
      OperatorOf(after.empty() ? std::string_view(compare.data(), compare.size())
                               : std::string_view(after.data(), after.size()));
  if (outcome) {
    static const RE2 kLost(R"(^(?:lost|lose|loses|losing))");
    const bool lost = RE2::PartialMatch(words, kLost);
    if (OutcomeLettered(score)) {
      road.out.choices.filters.push_back(Filter{
          .column = score.name, .op = "starts_with", .values = {lost ? "l" : "w"}, .from = "user"});
    } else if (!SidesApart(table)) {
      // One team's games written without the outcome: which side won is not in the cells.
      return false;
    }
  }
  if (both) {
    // Both below a bound: the larger number is; both above it: the smaller is.
    pair = op == "<" || op == "<=" ? "high" : "low";
  }
  AddCondition(road, score, pair, op, value);
  road.Take(start, end);
  // The unit and "each" after the number say nothing more.
  static const RE2 kTail(R"(^(\s+(?:total\s+)?(?:goals|points|runs)(?:\s+each)?|\s+each)\b)");
  re2::StringPiece tail;
  if (RE2::PartialMatch(std::string_view(road.lowered).substr(end), kTail, &tail)) {
    road.TakeIfFree(tail);
  }
  DropScoreShown(road.out.choices, score);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” is the ",
                                  PairFigureWords(pair), " of ", score.name, " ", op, " ", value));
  return true;
}

// True when the reading holds nothing but conditions, perhaps with the count of rows that "the
// number of points" reads before the points are known to be within the scores.
bool NothingButConditions(const Road& road, const VColumn& score) {
  const Choices& choices = road.out.choices;
  const bool counted_only = RowsCountedOnly(choices);
  return (choices.measures.empty() || counted_only) && choices.groupings.empty() &&
         choices.columns.empty() && !choices.sort && !choices.top && !choices.period &&
         !choices.compare && !choices.row_place && !choices.having && choices.share_of.empty() &&
         road.out.shortcut.empty() && !road.out.wants_share && !road.out.wants_change &&
         !road.out.wants_trend &&
         std::none_of(choices.filters.begin(), choices.filters.end(),
                      [&](const Filter& filter) { return filter.column == score.name; });
}

// "The greatest number of points they won by", "the fewest goals lost by": the widest or
// narrowest margin of the games of that outcome, where the cells say the outcome.
bool ReadMarginOfOutcome(Road& road, const VColumn& score) {
  static const RE2 kWonBy(
      R"(\b((greatest|largest|biggest|highest|most|least|fewest|smallest|lowest)\s+)"
      R"((?:amount|number)\s+of\s+(?:points|goals|runs))\b.*?\b((won|lost)\s+by)\b)");
  re2::StringPiece figure, extreme, verb, outcome;
  if (!OutcomeLettered(score) || !NothingButConditions(road, score) ||
      !RE2::PartialMatch(road.lowered, kWonBy, &figure, &extreme, &verb, &outcome) ||
      !road.Free(extreme) || !road.Free(verb)) {
    return false;
  }
  static const RE2 kLeast(R"(least|fewest|smallest|lowest)");
  const bool least = RE2::FullMatch(extreme, kLeast);
  Choices& choices = road.out.choices;
  choices.filters.push_back(Filter{.column = score.name,
                                   .op = "starts_with",
                                   .values = {outcome == "lost" ? "l" : "w"},
                                   .from = "user"});
  choices.measures = {Measure{.name = StrCat("Margin of ", score.name),
                              .column = score.name,
                              .agg = least ? "min" : "max",
                              .pair = "margin",
                              .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.out.wants_list = false;
  road.Take(figure);
  road.Take(verb);
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(figure), figure.size()),
                                  "” is the margin of ", score.name, " of the games ",
                                  std::string_view(outcome.data(), outcome.size())));
  return true;
}

// "The fewest points they scored", "how many points did they score", "the most points scored
// against them": the extreme or the total of the own or the opponent's number of each game,
// where every cell leads with the outcome of the side the table is the record of.
bool ReadSideFigure(Road& road, const VTable& table, const VColumn& score) {
  static const std::string kUnit = R"((?:points|goals|runs))";
  static const std::string kExtreme =
      R"((most|fewest|least|highest|lowest|greatest|largest|smallest))";
  static const std::string kNumberOf = R"((?:(?:total\s+)?(?:number|amount)\s+of\s+)?)";
  static const std::string kSelf = R"((?:they|he|she|we|the\s+team|this\s+team))";
  static const std::string kSelfObject = R"((?:them|him|he|her|she|us|the\s+team|this\s+team))";
  static const std::string kOpponent =
      R"((?:(?:an?|the|their|his|her)\s+)?(?:opponents?|opposing\s+(?:teams?|sides?)|opposition))";
  static const std::string kOwnVerb =
      StrCat(R"((?:)", kSelf, R"(\s+(?:scored|had|got)|scored\s+by\s+)", kSelfObject, R"())");
  static const std::string kOtherVerb =
      StrCat(R"((?:(?:scored|given\s+up|allowed|conceded)\s+(?:against|to)\s+)", kSelfObject,
             R"(|)", kSelf, R"(\s+(?:gave\s+up|allowed|conceded)|scored\s+by\s+)", kOpponent,
             R"(|)", kOpponent, R"(\s+scored))");
  // Group 1: the words read; group 2: the extreme.
  static const RE2 kOwnExtreme(StrCat(R"(\b((?:the\s+)?)", kExtreme, R"(\s+)", kNumberOf, kUnit,
                                      R"(\s+)", kOwnVerb, R"()\b)"));
  static const RE2 kOtherExtreme(StrCat(R"(\b((?:the\s+)?)", kExtreme, R"(\s+)", kNumberOf, kUnit,
                                        R"(\s+)", kOtherVerb, R"()\b)"));
  static const std::string kAll = R"((?:\s+in\s+total|\s+in\s+all|\s+altogether|\s+overall)?)";
  static const RE2 kOwnTotal(StrCat(R"(^\s*(how\s+many\s+(?:total\s+)?)", kUnit,
                                    R"(\s+(?:did|have|has)\s+)", kSelf, R"(\s+(?:score|scored))",
                                    kAll, R"()\b)"));
  static const RE2 kOtherTotal(StrCat(
      R"(^\s*(how\s+many\s+(?:total\s+)?)", kUnit, R"(\s+(?:(?:did|have|has)\s+)", kSelf,
      R"(\s+(?:allow|allowed|concede|conceded|give\s+up|given\s+up)|(?:were|was)\s+scored\s+)",
      R"((?:against\s+)", kSelfObject, R"(|by\s+)", kOpponent, R"()|did\s+)", kOpponent,
      R"(\s+score))", kAll, R"()\b)"));
  re2::StringPiece said, extreme;
  std::string figure;
  std::string agg;
  if (RE2::PartialMatch(road.lowered, kOwnExtreme, &said, &extreme)) {
    figure = "own";
  } else if (RE2::PartialMatch(road.lowered, kOtherExtreme, &said, &extreme)) {
    figure = "other";
  } else if (RE2::PartialMatch(road.lowered, kOwnTotal, &said)) {
    figure = "own";
  } else if (RE2::PartialMatch(road.lowered, kOtherTotal, &said)) {
    figure = "other";
  } else {
    return false;
  }
  if (!OwnSideSure(table, score)) return false;
  // "The opponents" may be read as the column of opponents shown: the words say who scored.
  Choices& choices = road.out.choices;
  const std::string said_text(said.data(), said.size());
  const auto named_within = [&](const std::string& name) {
    const VColumn* column = table.Column(name);
    return column != nullptr && !column->words.empty() &&
           said_text.find(column->words) != std::string::npos;
  };
  const Choices before = choices;
  if (std::all_of(choices.groupings.begin(), choices.groupings.end(),
                  [&](const Grouping& grouping) { return named_within(grouping.column); }) &&
      std::all_of(choices.columns.begin(), choices.columns.end(), named_within)) {
    choices.groupings.clear();
    choices.columns.clear();
  }
  if (!NothingButConditions(road, score)) {
    choices = before;
    return false;
  }
  static const RE2 kLeast(R"(fewest|least|lowest|smallest)");
  agg = extreme.empty() ? "sum" : RE2::FullMatch(extreme, kLeast) ? "min" : "max";
  choices.measures = {Measure{
      .name = StrCat(figure == "own" ? "Own score of " : "Opponent's score of ", score.name),
      .column = score.name,
      .agg = agg,
      .pair = figure,
      .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.out.wants_list = false;
  road.Take(said);
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(said), said.size()),
                                  "” is the ", agg, " of the ", PairFigureWords(figure), " of ",
                                  score.name));
  return true;
}

// "What was the highest scoring game": the score of the game whose two numbers add up to the
// most; nothing else names a game than its score.
bool ReadTopScoringGame(Road& road, const VColumn& score) {
  static const RE2 kTop(
      R"(^\s*what\s+(?:was|is)\s+the\s+((highest|lowest)(?:\s+|-)scoring\s+(?:game|match))\s*\??\s*$)");
  re2::StringPiece said, extreme;
  if (!NothingButConditions(road, score) || !road.out.choices.measures.empty() ||
      !RE2::FullMatch(road.lowered, kTop, &said, &extreme) || !road.Free(said)) {
    return false;
  }
  Choices& choices = road.out.choices;
  choices.groupings = {Grouping{.column = score.name, .from = "user"}};
  choices.measures = {Measure{.name = StrCat("Total of ", score.name),
                              .column = score.name,
                              .agg = "max",
                              .pair = "total",
                              .from = "user"}};
  choices.top = Top{.n = 1, .asc = extreme == "lowest", .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.Take(said);
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(said), said.size()),
                                  "” is the ", score.name, " whose two numbers add up to the ",
                                  extreme == "lowest" ? "least" : "most"));
  return true;
}

}  // namespace

void ReadScoreConditions(Road& road, const VTable* table) {
  if (table == nullptr || road.vocab.dialect.engine.empty()) return;
  const VColumn* score = TheScoreColumn(road, *table);
  if (score == nullptr) return;
  // ReadScoreSaid changes nothing where it reads no score, so this holds for the bounds too.
  const bool plain = ConditionsCanBeAdded(road, *table, *score, nullptr);
  if (plain && ReadScoreSaid(road, *score)) return;
  if (FigureKeptApart(*table)) return;
  if (ReadFigureBound(road, *table, *score, plain)) return;
  if (ReadMarginOfOutcome(road, *score)) return;
  if (ReadSideFigure(road, *table, *score)) return;
  ReadTopScoringGame(road, *score);
}

}  // namespace ks::answer::internal
