// "average daily volume in 2016", "the average number of deaths per year": the average of the
// days' or years' totals, one figure, not a trend of each one's figure. The total is divided by the
// number of different days the rows stand at, which holds whether the table keeps one row a day or
// many.
#include <re2/re2.h>

#include <algorithm>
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
