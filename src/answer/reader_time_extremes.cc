// Extremes of a span of time asked of the rows rather than of the figure.
//
// "Who had the slowest time", "who was the fastest": once the speed word is read as the least or
// most of the table's column of times, "who" asks for the row's name, not the time.
//
// "Which event took the longest to finish": "took the longest" with no figure named ranks by the
// table's one column of spans of time (times kept as text, or figures headed by a unit of time);
// with none, or several, nothing is read.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/text_duration_forms.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool TextTimesColumn(const VColumn& column) {
  return column.kind == "number" && !column.hidden &&
         IsDurationUnit(column.text_number.value_or(""));
}

// "Time (s)", "finish time (min)": a time headed by its unit, which may be a bare letter here
// though "s" alone names no unit elsewhere.
bool TimeInUnit(const VColumn& column) {
  static const RE2 kTimeInUnit(
      R"(\btime\s*\(?(?:s|secs?|seconds|min|mins|minutes|h|hrs?|hours)\)?$)");
  return RE2::PartialMatch(Words(column.name), kTimeInUnit);
}

}  // namespace

bool SpanOfTimeColumn(const VColumn& column) {
  if (TextTimesColumn(column)) return true;
  return column.kind == "number" && !column.hidden && !column.text_number &&
         (DurationColumn(column) || TimeInUnit(column));
}

namespace {

// The table's one visible column of spans of time; null when none or several.
const VColumn* OneSpanOfTimeColumn(const VTable& table) {
  return OnlyColumnWhere(table, SpanOfTimeColumn);
}

}  // namespace

void ReadTimeTakenExtreme(Road& road, const VTable* table) {
  static const RE2 kTook(R"(\b(?:takes|took|take|taking)\s+(?:the\s+)?(longest|shortest)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty() || choices.groupings.size() != 1 ||
      choices.compare || choices.top) {
    return;
  }
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kTook, &word)) return;
  const size_t word_at = road.OffsetOf(word);
  if (!road.Free(word_at, word_at + word.size())) return;
  const VColumn* span = OneSpanOfTimeColumn(*table);
  if (span == nullptr || span->name == choices.groupings.front().column) return;
  const bool shortest = word == "shortest";
  choices.measures.push_back(
      {.column = span->name, .agg = shortest ? "min" : "max", .from = "user"});
  choices.top = Top{.n = 1, .asc = shortest, .from = "user"};
  road.Take(word_at, word_at + word.size());
  road.out.hints.push_back(StrCat("“", std::string_view(word.data(), word.size()), "” is the ",
                                  shortest ? "least " : "most ", span->name));
}

void NameWhoAtTimeExtreme(Road& road, const VTable* table) {
  static const RE2 kWho(R"(^\s*(who)\b)");
  static const RE2 kSpeedWord(R"(\b(fastest|quickest|slowest|best|worst)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.top || choices.compare) {
    return;
  }
  re2::StringPiece who, word;
  if (!RE2::PartialMatch(road.lowered, kWho, &who) ||
      !RE2::PartialMatch(road.lowered, kSpeedWord, &word)) {
    return;
  }
  const size_t who_at = road.OffsetOf(who);
  const size_t word_at = road.OffsetOf(word);
  // The speed word must have been read as the extreme of the column of times.
  const Measure& measure = choices.measures.front();
  const VColumn* times = table->Column(measure.column);
  if (times == nullptr || !(TextTimesColumn(*times) || BracketedSecondsColumn(*times)) ||
      (measure.agg != "min" && measure.agg != "max") || road.Free(word_at, word_at + word.size()) ||
      !road.Free(who_at, who_at + who.size())) {
    return;
  }
  // Without a column that names the rows, the column named for whoever takes part ("Athlete",
  // "Driver", "Team") says who.
  const VColumn* names = RowLabelColumn(*table);
  if (names == nullptr) names = ColumnAskedByWho(*table);
  if (names == nullptr || names == times) return;
  road.Take(who_at, who_at + who.size());
  RankRows(road, *times, *names, measure.agg == "min", who_at);
}

}  // namespace ks::answer::internal
