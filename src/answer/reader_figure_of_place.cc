// "What was the average temperature in New York?", "On which date was Austin hottest?" over a
// file of temperatures with one column per city: the file's name says what the figures are,
// and the column said after "in" (or as the one the superlative is of) is the figure. The word
// of an aggregation before the file's own words takes that figure; a superlative of the file's
// kind ("hottest" of temperatures) is its largest or smallest, by day when a day is asked.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the bytes [start, end) hold only words read, words of the table's name ("city
// temperature"), "daily", words that say nothing ("in") and blanks: the aggregation is of the
// figure after them.
bool OnlyNameWordsBetween(const Road& road, const VTable& table, size_t start, size_t end) {
  const std::string name = StrCat(" ", Lower(Words(table.label)), " daily ");
  return EachFreeWordBetween(road, start, end, [&](size_t, size_t, std::string_view bare) {
    return IsStopWord(bare) || name.find(StrCat(" ", bare, " ")) != std::string::npos;
  });
}

}  // namespace

void ReadFigureOfPlace(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || choices.measures.front().agg != "sum" ||
      !choices.groupings.empty() || choices.top) {
    return;
  }
  // Only over a table whose name says its figures are temperatures.
  static const RE2 kTemperatures(R"(\btemp(?:erature)?s?\b)");
  if (!RE2::PartialMatch(Lower(Words(table->label)), kTemperatures) &&
      !RE2::PartialMatch(Lower(Words(table->ref)), kTemperatures)) {
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (figure == nullptr) return;
  // Where the figure's column is said: its measure term, else its name's words.
  size_t figure_at = road.lowered.find(figure->words);
  for (const auto& [column, at] : road.measure_at) {
    if (column == measure.column) figure_at = at;
  }
  if (figure_at == std::string::npos) return;
  static const RE2 kAggregation(R"(\b(average|mean|median|highest|lowest|maximum|minimum)\b)");
  re2::StringPiece word;
  if (RE2::PartialMatch(road.lowered, kAggregation, &word)) {
    const size_t at = road.OffsetOf(word);
    if (at < figure_at && road.Free(at, at + word.size()) &&
        OnlyNameWordsBetween(road, *table, at + word.size(), figure_at)) {
      road.Take(at, at + word.size());
      measure.agg = AggregationOf(std::string_view(word.data(), word.size()));
      road.out.hints.push_back(
          StrCat("“", road.question.substr(at, word.size()), "” takes ", measure.column));
      return;
    }
  }
  static const RE2 kSuperlative(R"(\b(hottest|warmest|coldest|coolest)\b)");
  if (!RE2::PartialMatch(road.lowered, kSuperlative, &word)) return;
  const size_t at = road.OffsetOf(word);
  if (!road.Free(at, at + word.size())) return;
  const bool low = word == "coldest" || word == "coolest";
  // "on which date", "what was the coldest day", "when": the day of the extreme.
  static const RE2 kDayAsked(
      R"(^\s*(?:on\s+)?(?:which|what)\s+(?:was\s+the\s+\w+\s+)?(date|day)\b)");
  static const RE2 kWhen(R"(^\s*(when)\b)");
  re2::StringPiece day;
  const VColumn* date = DefaultDate(road.vocab, *table);
  if ((RE2::PartialMatch(road.lowered, kDayAsked, &day) ||
       RE2::PartialMatch(road.lowered, kWhen, &day)) &&
      date != nullptr && date->kind == "date") {
    const size_t day_at = road.OffsetOf(day);
    if (!DayWordOfDate(road, *date, day_at, day_at + day.size())) return;
    road.TakeIfFree(day);
    measure.agg = low ? "min" : "max";
    choices.groupings.push_back(Grouping{.column = date->name, .grain = "day", .from = "user"});
    choices.top = Top{.n = 1, .asc = low, .from = "user"};
    choices.output = "ranking";
    choices.output_from = "user";
    road.out.wants_rank = true;
  } else {
    measure.agg = low ? "min" : "max";
  }
  road.Take(at, at + word.size());
  road.out.hints.push_back(StrCat("“", road.question.substr(at, word.size()), "” asks for the ",
                                  low ? "lowest " : "highest ", measure.column));
}

}  // namespace ks::answer::internal
