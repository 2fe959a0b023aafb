// "How many terms did presidents serve", "how many games did each player play on average": a
// count asked by its noun and verb names the number column called by both ("term served",
// "games played"), which holds that count for each row. The rows are not what is counted, so the
// figure is added up over them, or averaged when an average is asked.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// True when `word` is `verb` or its past participle made by the regular endings ("serve" ->
// "served", "play" -> "played", "score" -> "scored", "stop" -> "stopped", "carry" -> "carried").
bool ParticipleOf(std::string_view verb, std::string_view word) {
  constexpr size_t kShortestVerb = 3;
  if (verb.size() < kShortestVerb) return false;
  const std::string stem(verb);
  // "how many games has he played": the participle said itself.
  if (word == verb) return true;
  if (word == stem + "ed" || word == stem + "d" ||
      word == StrCat(stem, std::string(1, stem.back()), "ed")) {
    return true;
  }
  return stem.back() == 'y' && word == StrCat(stem.substr(0, stem.size() - 1), "ied");
}

// The one visible number column whose name is the noun and the verb's participle, in either
// order ("term served", "played games"); null when none or several are.
const VColumn* FigureOfNounAndVerb(const VTable& table, std::string_view noun,
                                   std::string_view verb) {
  const std::string singular = Singular(noun);
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number" || column.hidden || column.role == "id") return false;
    const std::vector<std::string> words = LowerWordsOf(column.words);
    if (words.size() != 2) return false;
    const auto names_noun = [&](const std::string& word) {
      return word == noun || Singular(word) == singular;
    };
    const bool named = (names_noun(words[0]) && ParticipleOf(verb, words[1])) ||
                       (ParticipleOf(verb, words[0]) && names_noun(words[1]));
    if (!named) return false;
    return true;
  });
}

// True when the reading so far counts the rows, or nothing yet.
bool CountsRowsOnly(const Choices& choices) {
  if (choices.measures.empty()) return true;
  const Measure& measure = choices.measures.front();
  return choices.measures.size() == 1 && measure.column == "*" && measure.agg == "count" &&
         measure.per.empty() && measure.over.empty();
}

// Whether the reading's one grouping is by a column named in the subject [start, end) ("the
// players" over player): true when that column holds a different value on each row, so that
// each group is one row; nullopt when the grouping is another.
std::optional<bool> SubjectGrouped(const Road& road, const VTable& table, size_t start,
                                   size_t end) {
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (groupings.size() != 1 || !groupings.front().grain.empty()) return std::nullopt;
  const VColumn* column = table.Column(groupings.front().column);
  const auto said = road.out.group_at.find(groupings.front().column);
  if (column == nullptr || said == road.out.group_at.end() || said->second < start ||
      said->second >= end) {
    return std::nullopt;
  }
  return table.rows > 0 && column->distinct == table.rows;
}

}  // namespace

void ReadCountOfVerbFigure(Road& road, const VTable* table) {
  if (table == nullptr) return;
  static const RE2 kAsked(
      R"(\bhow\s+many\s+([a-z]{3,})\s+(?:do|does|did|have|has|had)\b([^?.!,;]*?)\s([a-z]{3,})\b)"
      R"((\s+(?:on\s+)?(?:average|in\s+total|altogether|overall))?(?:\s*\([^()]*\))?\s*[?.!]?\s*$)");
  static const RE2 kAverageBefore(R"(^\s*((?:on\s+)?average|on\s+the\s+whole)\s*,\s*how\s+many\b)");
  re2::StringPiece noun, subject, verb, after;
  Choices& choices = road.out.choices;
  if (!RE2::PartialMatch(road.lowered, kAsked, &noun, &subject, &verb, &after) ||
      !CountsRowsOnly(choices) || choices.top || choices.compare) {
    return;
  }
  const size_t verb_at = road.OffsetOf(verb);
  const VColumn* figure = FigureOfNounAndVerb(*table, std::string_view(noun.data(), noun.size()),
                                              std::string_view(verb.data(), verb.size()));
  if (figure == nullptr || !road.Free(verb_at, verb_at + verb.size())) return;
  // The average may be said first ("On average, how many ...") or last ("... on average").
  static const RE2 kAverageWord(R"(\baverage\b)");
  re2::StringPiece before;
  const bool average_first = RE2::PartialMatch(road.lowered, kAverageBefore, &before);
  const bool average_last = !after.empty() && RE2::PartialMatch(after, kAverageWord);
  if ((average_first && !road.Free(before)) || (!after.empty() && !road.Free(after))) {
    return;
  }
  const bool average = average_first || average_last;
  // A figure that does not add up is only averaged when the question says so.
  if (!average && !FiguresAddUp(*figure)) return;
  // "did the players play" may be read as each player's figure. Added up over them it is the
  // rows' total; averaged over them, the rows' average only where each row is one of them.
  const size_t subject_at = road.OffsetOf(subject);
  if (!choices.groupings.empty()) {
    const std::optional<bool> one_row_each =
        SubjectGrouped(road, *table, subject_at, subject_at + subject.size());
    const bool total = !after.empty() && !average_last;
    if (!one_row_each || (!total && !average) || (average && !*one_row_each)) return;
  }
  const size_t noun_at = road.OffsetOf(noun);
  road.Take(verb_at, verb_at + verb.size());
  road.TakeIfFree(noun);
  if (average_first) road.Take(before);
  if (!after.empty()) road.Take(after);
  if (!choices.groupings.empty()) {
    road.out.group_at.erase(choices.groupings.front().column);
    choices.groupings.clear();
    choices.output = "number";
    road.out.wants_rank = false;
  }
  choices.measures = {
      Measure{.column = figure->name, .agg = average ? "avg" : "sum", .from = "user"}};
  road.measure_at.emplace_back(figure->name, noun_at);
  road.out.hints.push_back(StrCat("“", road.question.substr(noun_at, noun.size()), "” ... “",
                                  road.question.substr(verb_at, verb.size()), "” is what ",
                                  figure->name, " counts"));
}

}  // namespace ks::answer::internal
