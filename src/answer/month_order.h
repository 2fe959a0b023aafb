// File: answer/month_order.h
//
// The calendar order of a column of the months (or quarters) of the year: a series over a column
// naming the months ("March", "Mar", " MAR ") reads January to December, and one of quarter
// labels ("Q3 2019") year by year, which sorting their text would not. Stateless; safe on any
// thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// Each sampled cell of a visible text column with the month (1 to 12) it names, when every value
// of the column was sampled and each names a different month; empty for any other column, whose
// order by the calendar the samples cannot tell.
std::vector<std::pair<std::string, int>> MonthOfEachCell(const VColumn& column);

// A cell naming one quarter of one year ("Q3 2019", "2019-Q3", "q3/2019"), read: the year, the
// quarter and how it is written (which comes first, the letter's case and what stands between).
struct QuarterLabel {
  int year = 0;
  int quarter = 0;
  bool quarter_first = true;
  std::string letter;
  std::string between;
};
std::optional<QuarterLabel> ReadQuarterLabel(const std::string& cell);

// Each sampled cell of a visible text column with its place in time (four to a year), when
// every value of the column was sampled and each is a quarter label of a different quarter;
// empty for any other column. Sorted as text, "Q1 2020" would come before "Q2 2019".
std::vector<std::pair<std::string, int>> QuarterOfEachCell(const VColumn& column);

// True when `column` is the table's column of months or of quarters beside its year number
// (KeptYearAndMonthColumns, KeptYearAndQuarterColumns): its values follow one another in the
// calendar as a series does.
bool KeptPartOfYear(const VTable& table, std::string_view column);

}  // namespace ks::answer
