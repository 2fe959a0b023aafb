// "What was the score on October 3", "who did they play on nov. 12", "the game on 3/14": a day
// said without its year over a table whose dates all fall in one year names that day of the
// year. It is kept as a condition on the month and day of the date rather than a day of a year
// the question never said. Where the dates span several years, or their years are unknown, the
// day could be of any year and is left unread.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <vector>

#include "answer/month_day.h"
#include "answer/reader_date_part_of.h"
#include "answer/reader_days_said.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one year every date of the column falls in; nullopt when they span several or the
// source did not measure them.
std::optional<int> OnlyYear(const VColumn& column) {
  if (!column.first_year || column.first_year != column.last_year) return std::nullopt;
  return column.first_year;
}

// A day said in figures after "on" ("on 3/14", "on the 14/3"): the month and day it names in
// the order the column's dates were loaded in, else the one order that names a real day.
std::optional<DaySaid> DayInFigures(const Road& road, const VColumn& date) {
  static const RE2 kFigures(R"(\bon\s+(?:the\s+)?((\d{1,2})/(\d{1,2})))");
  re2::StringPiece whole;
  int first = 0;
  int second = 0;
  if (!RE2::PartialMatch(road.lowered, kFigures, &whole, &first, &second)) return std::nullopt;
  const size_t start = road.OffsetOf(whole);
  const size_t end = start + whole.size();
  // "on 3/14/2012" has its year, "on 3/14-3/16" is a span: neither is one day of no year.
  if (end < road.lowered.size() &&
      std::string_view("/-0123456789").find(road.lowered[end]) != std::string_view::npos) {
    return std::nullopt;
  }
  if (!road.Free(start, end)) return std::nullopt;
  const auto names_a_day = [](int month, int day) {
    return MonthDayOf(MonthDayText(month, day)).has_value();
  };
  const bool month_first = names_a_day(first, second);
  const bool day_first = names_a_day(second, first);
  DaySaid day{.start = start, .end = end};
  if (date.date_order == "mdy" ||
      (date.date_order.empty() && month_first && (!day_first || first == second))) {
    day.month = first;
    day.day = second;
  } else if (date.date_order == "dmy" || (date.date_order.empty() && day_first && !month_first)) {
    day.month = second;
    day.day = first;
  } else {
    return std::nullopt;
  }
  if (!names_a_day(day.month, day.day)) return std::nullopt;
  return day;
}

}  // namespace

void ReadDayOfDatesOfOneYear(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.period) return;
  const VColumn* date = DateOfDatePart(choices, *table);
  if (date == nullptr) return;
  const std::optional<int> year = OnlyYear(*date);
  if (!year) return;
  std::vector<DaySaid> said = DaysSaid(road);
  if (said.empty()) {
    if (const std::optional<DaySaid> in_figures = DayInFigures(road, *date)) {
      said.push_back(*in_figures);
    }
  }
  // Two days are a list or a pair of rows to set side by side, which one day does not hold.
  if (said.size() != 1) return;
  const DaySaid& day = said.front();
  road.Take(day.start, day.end);
  choices.filters.push_back(Filter{.column = date->name,
                                   .op = "month_day",
                                   .values = {MonthDayText(day.month, day.day)},
                                   .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(day.start, day.end - day.start),
                                  "” is that day of ", date->name, ", whose dates are all of ",
                                  *year));
}

}  // namespace ks::answer::internal
