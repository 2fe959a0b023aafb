// A count of periods over a table kept by period without a date: "how many years are there"
// over rows of year and month counts the different years, never the rows, and "how many months"
// over the same rows is a count of year-and-month pairs that one column cannot give, so it is
// left unread rather than answered with the twelve month names; where each row is one such pair
// ("year", "quarter" rows, each quarter of each year once), the rows are the pairs counted.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The table's one year column, a number or text of years; null when none or several.
const VColumn* OnlyYearColumn(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!YearNumber(column)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found != nullptr ? found : YearsAsText(table);
}

// A column that names a period shorter than a year ("month", "week", "quarter", "day").
bool PartOfYearColumn(const VColumn& column, std::string_view unit) {
  const std::string words = Words(column.name);
  return words == unit || words.ends_with(StrCat(" ", unit)) || words == StrCat(unit, " name");
}

// True when each row is one period of the unit in one year: the table has a column of the unit
// beside its year, and each year holds each of its values once ("year", "quarter" rows of Q1 to
// Q4), so that the rows are as many as the pairs. Counting the periods then counts the rows.
bool RowsArePeriodsOfYears(const VTable& table, const VColumn& year, std::string_view unit) {
  if (year.distinct <= 0 || table.rows <= 0) return false;
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& part) {
    return &part != &year && PartOfYearColumn(part, unit) && part.distinct > 0 &&
           year.distinct * part.distinct == table.rows &&
           (year.filled < 0 || year.filled == table.rows) &&
           (part.filled < 0 || part.filled == table.rows);
  });
}

void LeaveUnread(Road& road, size_t start, size_t end, std::string_view why) {
  const std::string_view words = road.question.substr(start, end - start);
  road.out.leftover.emplace_back(words);
  road.out.hints.push_back(StrCat("“", words, "” ", why));
}

}  // namespace

bool RowsAreOnePeriodEach(const VTable& table, std::string_view unit) {
  if (!table.DateColumns().empty()) return false;
  const VColumn* year = OnlyYearColumn(table);
  if (year == nullptr) return false;
  if (unit == "year") {
    return year->distinct > 0 && year->distinct == table.rows &&
           (year->filled < 0 || year->filled == table.rows);
  }
  return RowsArePeriodsOfYears(table, *year, unit);
}

void ReadPeriodsOverPeriodRows(Road& road, const VTable* table) {
  static const RE2 kHowMany(
      R"(\b(?:how\s+many|number\s+of|count\s+of)\s+((?:(different|distinct|unique)\s+)?(day|week|month|quarter|year)s)\b)");
  re2::StringPiece said, different, unit_said;
  if (table == nullptr || !table->DateColumns().empty() ||
      !RE2::PartialMatch(road.lowered, kHowMany, &said, &different, &unit_said)) {
    return;
  }
  Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty()) return;
  const std::string unit(unit_said.data(), unit_said.size());
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  const Measure& measure = choices.measures.front();
  const VColumn* year = OnlyYearColumn(*table);
  if (measure.agg == "count" && measure.column == "*") {
    // The rows are not the years: each year may hold many of them.
    if (unit == "year" && year != nullptr) {
      // Rows known to be one a year already count the years.
      if (year->distinct > 0 && year->distinct == table->rows) return;
      choices.measures = {Measure{.column = year->name, .agg = "count_distinct", .from = "user"}};
      // "how many different years": the count of different values says "different" already.
      if (!different.empty()) road.TakeIfFree(different);
      road.out.hints.push_back(StrCat("the different values of ", year->name, " are counted"));
      return;
    }
    // Rows are often one a day, so a count of days over them is left to the rows.
    if (unit == "day") return;
    if (year != nullptr && RowsArePeriodsOfYears(*table, *year, unit)) return;
    LeaveUnread(road, start, end, "counts periods that no column of the rows holds alone");
    return;
  }
  if (measure.agg != "count_distinct" || unit == "year" || year == nullptr) return;
  const VColumn* counted = table->Column(measure.column);
  if (counted == nullptr || counted == year || !PartOfYearColumn(*counted, unit)) return;
  if (RowsArePeriodsOfYears(*table, *year, unit)) {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
    road.out.hints.push_back(StrCat("each row of ", table->ref, " is one ", unit, " of one ",
                                    year->name, ": the rows are counted"));
    return;
  }
  // "how many months" over rows of several years: the months are pairs of year and month.
  LeaveUnread(road, start, end,
              StrCat("counts ", unit, "s of several years, not ", unit, " names"));
}

}  // namespace ks::answer::internal
