// The average of a period's totals: "average monthly sales" adds up each month's rows and
// averages the months, which over a table of one row a month is the rows' own average and over a
// table of many rows a day (orders) is the total divided by the number of days. Over a column
// of quarter labels of one year each ("Q3 2019") and no date, "the average quarterly budget" is
// the total divided by the number of different labels.
#include "answer/reader_period_average.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/month_order.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Periods from the finest; -1 for none.
int Rank(std::string_view period) {
  if (period == "day") return 1;
  if (period == "week") return 2;
  if (period == "month") return 3;
  if (period == "quarter") return 4;
  if (period == "year") return 5;
  return -1;
}

// The period the date's rows come at where the table says it: a date column named for a
// period ("month", "year_start") holds one a row, as one kept as text without a day ("%Y-%m")
// does; "day" for a date of days said by neither; empty otherwise (a timestamp, or unknown).
std::string PeriodOfRows(const VColumn& date) {
  static const RE2 kNamed(
      R"(\b(?:(day|daily)|(week|weekly)|(month|monthly)|(year|yearly|annual))\b)");
  std::string day, week, month, year;
  if (RE2::PartialMatch(Lower(date.words.empty() ? date.name : date.words), kNamed, &day, &week,
                        &month, &year)) {
    return !day.empty() ? "day" : !week.empty() ? "week" : !month.empty() ? "month" : "year";
  }
  const std::string_view form = date.text_date;
  if (!form.empty() && !Contains(form, "%d") && !Contains(form, "%e") && !Contains(form, "%j")) {
    return Contains(form, "%m") || Contains(form, "%b") || Contains(form, "%B") ? "month" : "year";
  }
  if (date.kind == "date" && Lower(date.db_type) == "date" && !Contains(form, "%H")) return "day";
  return "";
}

// The average word of the question that asks for the periods' average: said right before the
// grain's adjective ("average monthly"), or anywhere as "on average" or "average" with a grain
// said as "per month", or as "on average" with "each month". Its bytes, or {npos, npos}.
std::pair<size_t, size_t> AverageWords(const Road& road) {
  constexpr std::pair<size_t, size_t> kNone = {std::string::npos, std::string::npos};
  const std::string grain_words =
      Lower(road.question.substr(road.grain_at, road.grain_end - road.grain_at));
  static const RE2 kEach(R"(^\s*(?:each|every|for\s+each)\b)");
  static const RE2 kPer(R"(^\s*per\b)");
  re2::StringPiece word;
  if (!road.grain_word.empty()) {
    static const RE2 kBefore(R"((?:^|\W)(average|mean|avg)\s+$)");
    const re2::StringPiece before(road.lowered.data(), road.grain_at);
    if (!RE2::PartialMatch(before, kBefore, &word)) return kNone;
  } else if (RE2::PartialMatch(grain_words, kPer)) {
    static const RE2 kAverage(R"(\b((?:on\s+)?(?:average|avg))\b)");
    if (!RE2::PartialMatch(road.lowered, kAverage, &word)) return kNone;
  } else if (RE2::PartialMatch(grain_words, kEach)) {
    static const RE2 kOnAverage(R"(\b(on\s+(?:the\s+)?average)\b)");
    if (!RE2::PartialMatch(road.lowered, kOnAverage, &word)) return kNone;
  } else {
    return kNone;
  }
  const size_t start = road.OffsetOf(word);
  return {start, start + word.size()};
}

// True when the calendar's quarters of its financial year are those of the calendar year, so
// that counting the calendar's quarters counts the financial ones.
bool QuartersOfCalendarYear(const Calendar& calendar) {
  constexpr int kMonthsInQuarter = 3;
  return (calendar.FYStart() - 1) % kMonthsInQuarter == 0;
}

// True when the grain's words named quarters and a column of quarter labels took them
// ("quarterly" read as the grouping by that column, the grain itself cleared).
bool QuarterLabelsGrouped(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (!road.grain.empty() || road.grain_end <= road.grain_at || choices.groupings.size() != 1 ||
      !choices.groupings.front().grain.empty()) {
    return false;
  }
  const VColumn* labels = table.Column(choices.groupings.front().column);
  if (labels == nullptr || QuarterOfEachCell(*labels).empty()) return false;
  const std::string said =
      Lower(road.question.substr(road.grain_at, road.grain_end - road.grain_at));
  return Contains(said, "quarter");
}

// Reads the average over the quarter labels the one grouping holds, where its figure adds up and
// an average word is said.
void ReadAverageOverQuarterLabels(Road& road, const VTable& table) {
  Choices& choices = road.out.choices;
  Measure& measure = choices.measures.front();
  const VColumn* figure = table.Column(measure.column);
  const std::string labels = choices.groupings.front().column;
  if (figure == nullptr || figure->kind != "number" || !FiguresAddUp(*figure) ||
      (measure.agg != "sum" && measure.agg != "avg") || !measure.per.empty() ||
      !measure.over.empty() || !measure.grain.empty() || !measure.pair.empty() ||
      measure.measure_id != 0) {
    return;
  }
  const auto [start, end] = AverageWords(road);
  if (start == std::string::npos) return;
  const bool free = road.Free(start, end);
  if (!free && measure.agg != "avg") return;
  if (free) road.Take(start, end);
  choices.groupings.clear();
  road.out.group_at.erase(labels);
  measure.agg = "sum";
  measure.per = labels;
  measure.name.clear();
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_trend = false;
  road.out.hints.push_back(StrCat("the average per quarter is the total of ", figure->name,
                                  " divided by the number of different quarters of ", labels));
}

}  // namespace

void ReadPeriodAverage(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || choices.groupings.size() != 1 ||
      choices.top || road.grain_within_period) {
    return;
  }
  if (QuarterLabelsGrouped(road, *table)) {
    ReadAverageOverQuarterLabels(road, *table);
    return;
  }
  const std::string& period = road.grain;
  if (Rank(period) < 1 || (period == "quarter" && !QuartersOfCalendarYear(road.calendar))) {
    return;
  }
  Measure& measure = choices.measures.front();
  const Grouping& grouping = choices.groupings.front();
  // A count of rows builds up over them as sales do ("the average number of orders per day");
  // a count of different things does not (a customer of two days is one customer of both).
  const bool counted = measure.agg == "count" && measure.column == "*";
  const VColumn* figure = counted ? nullptr : table->Column(measure.column);
  const VColumn* date = table->Column(grouping.column);
  const bool adds_up =
      counted || (figure != nullptr && figure->kind == "number" && FiguresAddUp(*figure) &&
                  (measure.agg == "sum" || measure.agg == "avg"));
  if (!adds_up || !measure.per.empty() || !measure.over.empty() || !measure.grain.empty() ||
      !measure.pair.empty() || measure.measure_id != 0 || date == nullptr || date->kind != "date" ||
      grouping.grain != period) {
    return;
  }
  const auto [start, end] = AverageWords(road);
  if (start == std::string::npos) return;
  // The average word was read as the figure's own ("the average revenue per day") or is left.
  const bool free = road.Free(start, end);
  if (!free && measure.agg != "avg") return;
  // A daily figure of monthly rows is not in the table; nor is a monthly total of a level (a
  // price, people employed) kept day by day, so a level's rows must come at the period itself.
  const std::string rows = PeriodOfRows(*date);
  if (Rank(rows) > Rank(period)) return;
  if (rows != period && !counted && !BuildsUpOverRows(*figure)) return;
  if (free) road.Take(start, end);
  choices.groupings.clear();
  road.out.group_at.erase(date->name);
  if (!counted) measure.agg = "sum";
  measure.per = date->name;
  measure.grain = period;
  measure.name.clear();
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_trend = false;
  const std::string total = counted ? "the number of rows" : "the total of " + figure->name;
  road.out.hints.push_back(StrCat("the average per ", period, " is ", total,
                                  " divided by the number of different ", period, "s of ",
                                  date->name));
}

}  // namespace ks::answer::internal
