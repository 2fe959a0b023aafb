// "average daily volume in 2016", "the average number of deaths per year": the average of the
// days' or years' totals, one figure, not a trend of each one's figure. The total is divided by the
// number of different days the rows stand at, which holds whether the table keeps one row a day or
// many.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The table's date column the reading uses, when it holds days without a time of day; null
// otherwise (a timestamp's different values are its moments, not its days).
const VColumn* DayColumn(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const VColumn* date = choices.date_column.empty() ? nullptr : table.Column(choices.date_column);
  if (date == nullptr) {
    const std::vector<const VColumn*> dates = table.DateColumns();
    if (dates.size() != 1) return nullptr;
    date = dates.front();
  }
  const bool plain_date =
      date->kind == "date" && Lower(date->db_type) == "date" && !Contains(date->text_date, "%H");
  return plain_date ? date : nullptr;
}

}  // namespace

void ReadDailyAverage(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || road.grain_word != "daily" || choices.measures.size() != 1) return;
  static const RE2 kAverage(R"((?:^|\W)(average|mean|avg)\s+$)");
  re2::StringPiece word;
  const re2::StringPiece before(road.lowered.data(), road.grain_at);
  if (!RE2::PartialMatch(before, kAverage, &word)) return;
  const size_t start = road.OffsetOf(word);
  Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (!road.Free(start, start + word.size()) || figure == nullptr || figure->kind != "number" ||
      measure.agg != "sum" || !measure.per.empty() || !measure.over.empty() || choices.top) {
    return;
  }
  const VColumn* day = DayColumn(road, *table);
  // Only the grouping by day that "daily" itself asked for gives way to the one figure.
  const auto by_day = [&](const Grouping& grouping) {
    return grouping.grain == "day" && day != nullptr && grouping.column == day->name;
  };
  if (day == nullptr || choices.groupings.size() != 1 || !by_day(choices.groupings.front())) {
    return;
  }
  road.Take(start, start + word.size());
  choices.groupings.clear();
  road.out.group_at.erase(day->name);
  measure.per = day->name;
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_trend = false;
  road.out.hints.push_back(StrCat("“", road.question.substr(start, road.grain_end - start),
                                  "” is the total of ", figure->name,
                                  " divided by the number of different days of ", day->name));
}

void ReadDailyFigureOfRows(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || road.grain_word != "daily" || choices.measures.size() != 1 ||
      choices.top || choices.groupings.size() != 1) {
    return;
  }
  static const RE2 kAggregation(R"((?:^|\W)(average|mean|avg|median)\s+$)");
  re2::StringPiece word;
  const re2::StringPiece before(road.lowered.data(), road.grain_at);
  if (!RE2::PartialMatch(before, kAggregation, &word)) return;
  const size_t start = road.OffsetOf(word);
  Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  const VColumn* day = DayColumn(road, *table);
  // A day's figure is its one row's only where the table keeps a row a day.
  if (!road.Free(start, start + word.size()) || figure == nullptr || figure->kind != "number" ||
      measure.agg != "avg" || !measure.per.empty() || !measure.over.empty() || day == nullptr ||
      table->rows <= 0 || day->distinct != table->rows ||
      choices.groupings.front().grain != "day" || choices.groupings.front().column != day->name) {
    return;
  }
  road.Take(start, start + word.size());
  choices.groupings.clear();
  road.out.group_at.erase(day->name);
  measure.agg = AggregationOf(std::string_view(word.data(), word.size()));
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_trend = false;
  road.out.hints.push_back(StrCat("“", road.question.substr(start, road.grain_end - start),
                                  "” is over the rows of ", figure->name, ", one a day"));
}

void ReadDailyTotal(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || road.grain_word != "daily" || choices.measures.size() != 1 ||
      choices.top) {
    return;
  }
  static const RE2 kTotal(R"((?:^|\W)((?:sum|total)\s+of(?:\s+all)?(?:\s+the)?)\s+$)");
  re2::StringPiece words;
  const re2::StringPiece before(road.lowered.data(), road.grain_at);
  if (!RE2::PartialMatch(before, kTotal, &words)) return;
  Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  const VColumn* day = DayColumn(road, *table);
  // Each day's figure is its one row's where the table keeps a row a day; else only days'
  // totals add up to the rows' total, not their averages (of a price).
  const bool row_a_day = day != nullptr && table->rows > 0 && day->distinct == table->rows;
  if (figure == nullptr || figure->kind != "number" || day == nullptr || !measure.per.empty() ||
      !measure.over.empty() || choices.groupings.size() != 1 ||
      choices.groupings.front().grain != "day" || choices.groupings.front().column != day->name ||
      (!row_a_day && measure.agg != "sum")) {
    road.daily_total_unsure = true;
    return;
  }
  const size_t start = road.OffsetOf(words);
  road.Take(start, start + words.size());
  choices.groupings.clear();
  road.out.group_at.erase(day->name);
  measure.agg = "sum";
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_trend = false;
  road.out.hints.push_back(StrCat("“", road.question.substr(start, road.grain_end - start),
                                  "” adds up ", figure->name, " over the days"));
}

bool TakeCountOfDailyFigures(Road& road, const Hit& hit) {
  if (road.grain_word != "daily" || road.grain_end > hit.a || hit.term->table == nullptr ||
      hit.term->col == nullptr) {
    return false;
  }
  const std::string_view between =
      std::string_view(road.lowered).substr(road.grain_end, hit.a - road.grain_end);
  if (between.find_first_not_of(' ') != std::string_view::npos) return false;
  const std::optional<CountWords> count = CountWordsBefore(road, road.grain_at);
  if (!count || count->distinct) return false;
  // Only where each row is a day of its own are the days' figures the rows'.
  const VTable& table = *hit.term->table;
  const std::vector<const VColumn*> dates = table.DateColumns();
  if (dates.size() != 1 || table.rows <= 0 || dates.front()->distinct != table.rows) {
    return false;
  }
  road.Take(count->start, count->end);
  road.Take(road.grain_at, road.grain_end);
  road.grain.clear();
  road.grain_word.clear();
  road.out.wants_trend = AsksForTrend(road);
  road.out.choices.filters.push_back(
      Filter{.column = hit.term->col->name, .op = "not_null", .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(count->start, hit.b - count->start),
                                  "” counts the rows, one a day, that hold ", hit.term->col->name));
  return true;
}

void ReadYearlyAverage(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || (road.grain != "year" && road.grain != "fy") ||
      choices.measures.size() != 1 || choices.groupings.size() != 1 || choices.top) {
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  const VColumn* year = table->Column(choices.groupings.front().column);
  if (figure == nullptr || figure->kind != "number" || !FiguresAddUp(*figure) ||
      !measure.per.empty() || !measure.over.empty() || year == nullptr || !YearNumber(*year) ||
      !choices.groupings.front().grain.empty()) {
    return;
  }
  // "by year" and "each year" ask for every year's figure.
  const std::string grain_words =
      Lower(road.question.substr(road.grain_at, road.grain_end - road.grain_at));
  static const RE2 kEveryYear(R"(^\s*(?:by|each|every|for|in)\b)");
  if (RE2::PartialMatch(grain_words, kEveryYear)) return;
  // The average said before the figure ("the average number of deaths per year") was read
  // already; "on average" or "average" said elsewhere is taken here.
  if (measure.agg != "avg") {
    static const RE2 kAverage(R"(\b(?:on\s+)?(average|avg)\b)");
    re2::StringPiece word;
    if (measure.agg != "sum" || !RE2::PartialMatch(road.lowered, kAverage, &word)) return;
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) return;
    road.Take(start, start + word.size());
  }
  choices.groupings.clear();
  road.out.group_at.erase(year->name);
  measure.agg = "sum";
  measure.per = year->name;
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_trend = false;
  road.out.hints.push_back(StrCat("the average per year is the total of ", figure->name,
                                  " divided by the number of different years of ", year->name));
}

}  // namespace ks::answer::internal
