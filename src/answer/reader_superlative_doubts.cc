// Superlatives whose wording leaves open whether the groups or the rows are ranked, each
// declined rather than answered one way at a guess:
// - "which month had the most bird strikes" over strikes of many years: the month of the year
//   (every January together) or one month of one year. A monthly series (one row a month) has
//   no such doubt, its months are its rows.
// - "which home team had the most home score" over matches: "the most" before a figure each
//   row keeps may ask for the team's total over its games or for its best single game.
// - "which place had the biggest quake" read as the place with the most quakes: a size said of
//   one row asks for a figure of that row (its magnitude? its toll?), which no count answers.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr int kMonthsAYear = 12;
// Rows a month on average beyond which the rows are no monthly series.
constexpr double kRowsPerMonthOfASeries = 1.5;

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

// Shortest noun taken as the rows' from the table's name alone.
constexpr size_t kShortestNameNoun = 4;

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
  if (RE2::PartialMatch(road.lowered, kOneRow)) return false;
  const std::vector<size_t> said_at = RepeatedGroupsRankedByOneRowAt(road, table);
  return std::any_of(said_at.begin(), said_at.end(), [&](size_t at) {
    return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kMostBefore);
  });
}

bool SizeOfOneRowCounted(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (choices.groupings.empty() || choices.measures.size() != 1 ||
      choices.measures.front().agg != "count" || choices.measures.front().column != "*") {
    return false;
  }
  // "the biggest quake", "the biggest bird strike" over birdstrikes: the noun may take two words.
  static const RE2 kSizeOfOne(
      R"(\b(?:biggest|largest|greatest|smallest|strongest|weakest|heaviest|deadliest|)"
      R"(costliest|worst|longest|shortest)\s+(?:single\s+)?([a-z]+)(?:\s+([a-z]+))?(?:\s+([a-z]+))?)");
  // "the biggest strike count" asks for the count after all.
  static const RE2 kCountWord(R"(count|counts|number|numbers|total|totals|tally|tallies)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece first;
  re2::StringPiece second;
  re2::StringPiece third;
  while (RE2::FindAndConsume(&rest, kSizeOfOne, &first, &second, &third)) {
    if (RE2::FullMatch(first, kCountWord) || RE2::FullMatch(second, kCountWord) ||
        RE2::FullMatch(third, kCountWord)) {
      continue;
    }
    const std::string one(first.data(), first.size());
    const std::string two(second.data(), second.size());
    for (const std::string& word : {one, two, one + two}) {
      if (word.size() < kShortestNameNoun || Singular(word) != word) continue;
      for (const std::string& name_word : TableNameWords(table)) {
        if (Singular(name_word).ends_with(word)) return true;
      }
    }
  }
  return false;
}

}  // namespace ks::answer::internal
