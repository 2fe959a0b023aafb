// Tables of matches keep each side's team and score in a pair of columns (home_team beside
// home_score, away_team beside away_score): "how many goals did the away team score" asks for
// the side's score, not for the away teams counted.
#include <re2/re2.h>

#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one visible column whose words are `words`, of the kind given; null when none or several.
const VColumn* ColumnWithWords(const VTable& table, const std::string& words,
                               std::string_view kind) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return !column.hidden && column.kind == kind && column.words == words;
  });
}

}  // namespace

void ReadScoreOfSide(Road& road, const VTable* table) {
  // Group 1: what the score counts (perhaps read as the rows counted); 2: the side; 3: the verb.
  static const RE2 kScored(
      R"(\bhow\s+many\s+([a-z]+s)\s+did\s+(?:the\s+)?([a-z]+)\s+teams?\s+(score|get|make)\b)");
  static const RE2 kAverage(R"(\b((?:on\s+)?(?:the\s+)?average)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 1 || choices.measures.size() != 1 ||
      choices.measures.front().column != "*" || choices.measures.front().agg != "count" ||
      choices.top || choices.period || !road.out.shortcut.empty()) {
    return;
  }
  re2::StringPiece noun, side, verb;
  if (!RE2::PartialMatch(road.lowered, kScored, &noun, &side, &verb)) return;
  const std::string side_words(side.data(), side.size());
  const VColumn* team = ColumnWithWords(*table, StrCat(side_words, " team"), "text");
  const VColumn* score = ColumnWithWords(*table, StrCat(side_words, " score"), "number");
  if (team == nullptr || score == nullptr ||
      !EqualFold(choices.groupings.front().column, team->name) || !road.Free(verb)) {
    return;
  }
  // A score stands for its match alone: only its average over the matches is one figure.
  re2::StringPiece average;
  if (!RE2::PartialMatch(road.lowered, kAverage, &average) || !road.Free(average)) {
    return;
  }
  road.TakeIfFree(noun);
  road.TakeIfFree(verb);
  road.TakeIfFree(average);
  choices.groupings.clear();
  choices.measures = {Measure{.column = score->name, .agg = "avg", .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.out.hints.push_back(StrCat("the ", side_words, " team's ",
                                  std::string_view(noun.data(), noun.size()), " are ",
                                  score->name));
}

}  // namespace ks::answer::internal
