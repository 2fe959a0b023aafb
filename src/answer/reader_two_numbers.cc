// Figures of a column of scores kept as text ("3–1", "W 23-2"): "what was the difference in
// score in the game against missouri" (the margin of the one row named), "what was the biggest
// margin of victory" (the largest margin of all rows kept), "how many goals were scored in total
// in the final" (both numbers added). Only over the table's one column of scores, where no other
// figure is read and no number column could hold the figure asked for itself.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/two_numbers.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The table's one text column of scores; null when none or several are. Its name must say a
// score: cells of the same shape also keep records of wins and losses ("10–2"), heights ("6–2")
// and days ("12-05"), whose two numbers are no two sides.
const VColumn* OneScoreColumn(const VTable& table) {
  static const RE2 kScoreName(
      R"(^(?:final\s+)?(?:score|scores|result|results|scoreline|res|ft|full\s+time|aggregate|agg)$)");
  return OnlyColumnWhere(table, [](const VColumn& column) {
    return PairKindOf(column) == PairKind::kScore && RE2::FullMatch(Words(column.name), kScoreName);
  });
}

// True when a visible number column is named by a word of the figure asked ("Goals", "Margin",
// "Points"): the table keeps the figure itself, and the score is not the place to read it.
bool FigureKeptApart(const VTable& table) {
  static const RE2 kFigure(R"(\b(?:goals?|points?|runs?|margin|difference|diff|total|gd|pts)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && column.kind == "number" &&
           RE2::PartialMatch(Words(column.name), kFigure);
  });
}

// True when the reading holds nothing but conditions, perhaps with the count of rows that "how
// many goals" reads before the goals are known to be within the scores, or with the score
// itself shown, as "score" in "the difference in score" reads alone.
// A superlative said ("the biggest margin") is read when `ranked`, as the extreme of the figure.
bool NothingButConditions(const Road& road, const VColumn& score, bool ranked) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  const bool counted_only = RowsCountedOnly(choices);
  const bool score_grouped = choices.groupings.size() == 1 &&
                             choices.groupings.front().column == score.name && !choices.sort &&
                             !choices.top;
  if (!(choices.measures.empty() || counted_only) ||
      !(choices.groupings.empty() || score_grouped) || (out.wants_rank && !ranked)) {
    return false;
  }
  const bool score_shown = choices.columns.size() == 1 && choices.columns.front() == score.name;
  if (!score_shown && !score_grouped) return OnlyConditionsChosen(road);
  if (!score_shown && !choices.columns.empty()) return false;
  return !choices.sort && !choices.top && !choices.period && !choices.compare &&
         !choices.row_place && !choices.having && choices.share_of.empty() &&
         choices.chart.empty() && out.shortcut.empty() && !out.wants_share && !out.wants_change &&
         !out.wants_trend;
}

// True when the conditions already keep the games of one outcome by the letter of their score.
bool OutcomeRead(const Choices& choices, const VColumn& score) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.column == score.name && filter.op == "starts_with";
  });
}

struct Asked {
  std::string figure;  // "margin" or "total"
  std::string agg;     // "max", "min" or "sum"
};

void Choose(Road& road, const VColumn& score, const Asked& asked, re2::StringPiece said) {
  const size_t at = road.OffsetOf(said);
  road.Take(at, at + said.size());
  const std::string name = asked.figure == "margin" ? "Margin" : "Total";
  Choices& choices = road.out.choices;
  choices.columns.clear();
  choices.groupings.clear();
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_list = false;
  // Where the cells carry the outcome ("W 28–21", "L 10–24"), a margin of victory is one of the
  // games won: a loss's margin is no victory's.
  static const RE2 kWon(R"(\b(?:victory|win|won|winning)\b)");
  static const RE2 kLost(R"(\b(?:defeat|loss|lost|losing)\b)");
  static const RE2 kLettered(R"(^\s*[A-Za-z])");
  const bool lettered =
      std::any_of(score.samples.begin(), score.samples.end(),
                  [](const std::string& cell) { return RE2::PartialMatch(cell, kLettered); });
  const bool won = RE2::PartialMatch(said, kWon);
  const bool lost = RE2::PartialMatch(said, kLost);
  if (asked.figure == "margin" && lettered && won != lost && !OutcomeRead(choices, score)) {
    choices.filters.push_back(Filter{
        .column = score.name, .op = "starts_with", .values = {won ? "w" : "l"}, .from = "user"});
  }
  choices.measures = {Measure{.name = StrCat(name, " of ", score.name),
                              .column = score.name,
                              .agg = asked.agg,
                              .pair = asked.figure,
                              .from = "user"}};
  road.out.hints.push_back(
      StrCat("“", road.question.substr(at, said.size()), "” is the ",
             asked.figure == "margin" ? "larger number less the smaller" : "two numbers added",
             " of ", score.name));
}

}  // namespace

void ReadScoreFigures(Road& road, const VTable* table) {
  // Every engine takes the numbers apart; a vocabulary naming none writes no SQL to do it.
  if (table == nullptr || road.vocab.dialect.engine.empty()) return;
  const VColumn* score = OneScoreColumn(*table);
  if (score == nullptr || FigureKeptApart(*table)) return;
  const bool one_row = OwnConditionsNameOneRow(road.out.choices, *table);
  // The margin of the one row named.
  static const RE2 kMargin(R"(^\s*what\s+(?:was|is)\s+the\s+((?:(?:final\s+)?score\s+difference|)"
                           R"(difference\s+(?:in|of)\s+(?:the\s+)?(?:final\s+)?scores?|)"
                           R"(margin\s+of\s+(?:victory|defeat|the\s+(?:win|loss|victory|defeat))|)"
                           R"(winning\s+margin|margin))\b)");
  // "What was the difference in the game between A and B": a difference said of a game with no
  // figure named is its margin. Only the gap word is the figure; the game is the row named.
  static const RE2 kGameMargin(
      R"(^\s*what\s+(?:was|is)\s+the\s+(difference)\s+in\s+the\s+(?:game|match)\b)");
  // The widest or narrowest margin of all rows kept.
  static const RE2 kExtremeMargin(
      R"(^\s*what\s+(?:was|is)\s+the\s+((biggest|largest|widest|greatest|highest|smallest|)"
      R"(narrowest|lowest)\s+(?:(?:winning\s+)?margin(?:\s+of\s+(?:victory|defeat))?|)"
      R"(score\s+difference|goal\s+difference|point\s+difference))\b)");
  // Both numbers added, of the row named or of all rows kept.
  static const RE2 kTotal(
      R"(^\s*(how\s+many\s+(?:total\s+)?(?:goals|points|runs)\s+(?:were|was)\s+scored)"
      R"((?:\s+in\s+total|\s+in\s+all|\s+altogether|\s+combined|\s+overall)?)\b)");
  re2::StringPiece said;
  re2::StringPiece extreme;
  // "Score" in the words may already be read as the score shown; no other word may be read.
  // "Victory" may already be read as the games won, the cells that start with "W".
  const bool score_shown = !road.out.choices.columns.empty() || !road.out.choices.groupings.empty();
  const bool outcome_read = OutcomeRead(road.out.choices, *score);
  const auto free = [&](re2::StringPiece words) {
    return score_shown || outcome_read || road.Free(words);
  };
  if (one_row && (RE2::PartialMatch(road.lowered, kMargin, &said) ||
                  RE2::PartialMatch(road.lowered, kGameMargin, &said))) {
    if (!NothingButConditions(road, *score, false) || !free(said)) return;
    Choose(road, *score, {.figure = "margin", .agg = "max"}, said);
  } else if (!one_row && RE2::PartialMatch(road.lowered, kExtremeMargin, &said, &extreme)) {
    if (!NothingButConditions(road, *score, true) || !free(said)) return;
    road.out.wants_rank = false;
    static const RE2 kSmallest(R"(smallest|narrowest|lowest)");
    const bool smallest = RE2::FullMatch(extreme, kSmallest);
    Choose(road, *score, {.figure = "margin", .agg = smallest ? "min" : "max"}, said);
  } else if (RE2::PartialMatch(road.lowered, kTotal, &said)) {
    // "Scored by the reds", "for the reds": one side's goals, which the score does not tell
    // apart from the other side's.
    static const RE2 kOneSide(R"(\b(?:by|for|conceded|allowed)\b)");
    const size_t after = road.OffsetOf(said) + said.size();
    if (RE2::PartialMatch(std::string_view(road.lowered).substr(after), kOneSide) ||
        !NothingButConditions(road, *score, false)) {
      return;
    }
    // A total said of rows that do not stand for one row each adds up every row kept; the
    // count of rows read for "how many" gives way.
    Choose(road, *score, {.figure = "total", .agg = "sum"}, said);
  }
}

}  // namespace ks::answer::internal
