// Superlatives whose wording leaves open whether the groups or the rows are ranked, each
// declined rather than answered one way at a guess:
// - "which month had the most bird strikes" over strikes of many years: the month of the year
//   (every January together) or one month of one year. A monthly series (one row a month) has
//   no such doubt, its months are its rows.
// - "which home team had the most home score" over matches: "the most" before a figure each
//   row keeps may ask for the team's total over its games or for its best single game.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

constexpr int kMonthsAYear = 12;
// Rows a month on average beyond which the rows are no monthly series.
constexpr double kRowsPerMonthOfASeries = 1.5;
// A group's rows on average before its largest single figure and its total part ways.
constexpr int64_t kRowsPerRepeatedGroup = 2;

bool AddsUpRows(const Measure& measure) {
  return measure.agg == "sum" || measure.agg == "count" || measure.agg == "avg" ||
         measure.agg == "count_distinct";
}

// True when the dates may be one a month: each row its own date, and no more rows than months
// the years span (give or take a few). Days of a log share dates or outnumber the months.
bool MonthlySeries(const VColumn& date) {
  if (date.distinct != date.filled) return false;
  const double months = double(*date.last_year - *date.first_year + 1) * kMonthsAYear;
  return double(date.filled) <= months * kRowsPerMonthOfASeries;
}

}  // namespace

bool MonthOfManyYearsRanked(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (!road.grain_asked || (!road.out.wants_rank && !choices.top) ||
      choices.groupings.size() != 1 || choices.groupings.front().grain != "month" ||
      choices.period || choices.measures.size() != 1 || !AddsUpRows(choices.measures.front())) {
    return false;
  }
  const VColumn* date = table.Column(choices.groupings.front().column);
  if (date == nullptr || !date->first_year || !date->last_year ||
      *date->first_year >= *date->last_year || date->filled <= 0) {
    return false;
  }
  // A condition on the date itself may keep one year of it.
  const bool date_kept =
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return EqualFold(filter.column, date->name); });
  if (date_kept) return false;
  return !MonthlySeries(*date);
}

bool MostOfARowFigureOverRepeatedGroups(const Road& road, const VTable& table) {
  // "the least altitude" asks for a level, whose lowest is one row's.
  static const RE2 kMostBefore(R"(\bmost\s+$)");
  // "in a single game", "in one match", "ever": the best row was asked.
  static const RE2 kOneRow(
      R"(\b(?:single|one|a|any)\s+(?:game|match|race|season|year|day|row|event|outing)\b|\bever\b)");
  const Choices& choices = road.out.choices;
  if ((!road.out.wants_rank && choices.output != "ranking") || choices.groupings.size() != 1 ||
      choices.measures.size() != 1 || road.superlative_of_row ||
      (choices.measures.front().agg != "max" && choices.measures.front().agg != "min") ||
      RE2::PartialMatch(road.lowered, kOneRow)) {
    return false;
  }
  const VColumn* groups = table.Column(choices.groupings.front().column);
  if (groups == nullptr || groups->distinct <= 0 || groups->filled <= 0 ||
      groups->distinct * kRowsPerRepeatedGroup > groups->filled) {
    return false;
  }
  return std::any_of(road.measure_at.begin(), road.measure_at.end(), [&](const auto& said) {
    return said.first == choices.measures.front().column && said.second <= road.lowered.size() &&
           RE2::PartialMatch(re2::StringPiece(road.lowered.data(), said.second), kMostBefore);
  });
}

}  // namespace ks::answer::internal
