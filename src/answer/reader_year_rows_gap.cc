// One figure in two years set against each other over a table kept by a year number without a
// date: "the difference in saves between 2003 and 2004", "saves in 2003 and saves in 2004: what
// is the difference", "how many more goals were there in 2005 than 2003". The two years keep
// their rows on the year column, and the gap is the figure of the year named first less the
// other's. Only for a figure that is each year's own: a cell where the column holds each year
// once, or otherwise its rows counted, an average the question names, or a total that builds
// up over rows (revenue, units). A change asked ("how did saves grow") is left as read.
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/reader_gap_output.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The one year number of a table with no date; null when it has a date, none or several.
const VColumn* OnlyYearColumn(const Road& road, const VTable& table) {
  if (DefaultDate(road.vocab, table) != nullptr) return nullptr;
  return OnlyColumnWhere(table, [&](const VColumn& column) { return YearNumber(column); });
}

// True when the column holds each year on one row of its own, as far as the table knows.
bool EachYearOnItsOwnRow(const VTable& table, const VColumn& years) {
  return table.rows > 0 && years.distinct == table.rows && years.filled == table.rows;
}

// True when the rows of a year split a figure that adds up (people, units) among kinds alone
// ("age", "sex"), no time shorter than a year among them: the year's figure is its rows added
// up, as the people of a year are its men and women. A month or a week beside the year would
// add one stock up over many times.
bool YearSplitOnlyByKinds(const VTable& table, const VColumn& figure, const VColumn& years) {
  static const RE2 kShorterTime(
      R"(\b(?:month|months|mon|quarter|qtr|week|wk|day|days|date|time|hour|period|round|game)\b)");
  // Only a year that stands on several rows is split: one row a year is read as its cell.
  if (!FiguresAddUp(figure) || (figure.least && *figure.least < 0) || years.distinct <= 0 ||
      years.distinct >= table.rows) {
    return false;
  }
  return std::none_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &years && !column.hidden &&
           (column.kind == "date" || RE2::PartialMatch(Words(column.name), kShorterTime));
  });
}

// True for a figure each year holds of its own whatever rows it has.
bool OwnFigureOfAnyRows(const Road& road, const Measure& measure, const VTable& table) {
  static const RE2 kAverage(R"(\b(?:average|avg|mean)\b)");
  if (measure.agg == "count" || measure.agg == "count_distinct") return true;
  if (measure.agg == "avg") return RE2::PartialMatch(road.lowered, kAverage);
  const VColumn* figure = table.Column(measure.column);
  return measure.agg == "sum" && figure != nullptr && BuildsUpOverRows(*figure);
}

// True when the figure is each year's own on this table: as above, or the summed cell of a
// number column where each year stands on one row.
bool OwnFigureOfYear(const Road& road, const Measure& measure, const VTable& table,
                     const VColumn& years) {
  if (measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty()) return false;
  if (OwnFigureOfAnyRows(road, measure, table)) return true;
  const VColumn* figure = table.Column(measure.column);
  // Values held once in each year ("country" beside "year") keep one row of each year too.
  return measure.agg == "sum" && figure != nullptr && figure->kind == "number" &&
         figure != &years &&
         (EachYearOnItsOwnRow(table, years) ||
          ValuesCrossingTime(road.out.choices, table, years) != nullptr ||
          YearSplitOnlyByKinds(table, *figure, years));
}

// The way of a change asked as an amount from one year to another, whose years are kept the
// later first: the later less the earlier, or the earlier less the later for a fall; kNone when
// none is asked.
GapAsked ChangeBetweenYears(const Road& road) {
  const std::optional<bool> falling = ChangeAmountAsked(road);
  if (!falling.has_value()) return GapAsked::kNone;
  return *falling ? GapAsked::kFewer : GapAsked::kMore;
}

// Where the whole year `year` is first written as a word of its own; npos when it is not.
size_t YearWrittenAt(const Road& road, int year) {
  const std::string digits = std::to_string(year);
  for (size_t at = road.lowered.find(digits); at != std::string::npos;
       at = road.lowered.find(digits, at + 1)) {
    const size_t end = at + digits.size();
    const bool starts =
        at == 0 || !absl::ascii_isalnum(static_cast<unsigned char>(road.lowered[at - 1]));
    const bool ends = end == road.lowered.size() ||
                      !absl::ascii_isalnum(static_cast<unsigned char>(road.lowered[end]));
    if (starts && ends) return at;
  }
  return std::string::npos;
}

// The bare year said right after "than" ("more goals in 2005 than 2003"), with its bytes, when
// the question asks how many more or fewer; nullopt otherwise.
std::optional<std::pair<int, std::pair<size_t, size_t>>> YearAfterThan(const Road& road,
                                                                       int asked) {
  static const RE2 kThanYear(R"(\bthan\s+(?:in\s+)?(\d{4})\b)");
  const GapAsked gap = AsksForGap(road);
  re2::StringPiece digits;
  if ((gap != GapAsked::kMore && gap != GapAsked::kFewer) ||
      !RE2::PartialMatch(road.lowered, kThanYear, &digits)) {
    return std::nullopt;
  }
  int year = 0;
  const size_t at = road.OffsetOf(digits);
  if (!absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &year) || year == asked ||
      !road.Free(at, at + digits.size())) {
    return std::nullopt;
  }
  return std::pair{year, std::pair{at, at + digits.size()}};
}

// The two years the question sets against each other, first named first, with where each is
// written; nullopt unless the reading holds exactly the two whole years, as two periods or one
// period and a bare year after "than" (its bytes `bare`, to take once read), and the question
// names no third.
struct TwoYears {
  int first = 0;
  int second = 0;
  size_t first_at = 0;
  size_t second_at = 0;
  std::optional<std::pair<size_t, size_t>> bare;
};

std::optional<TwoYears> TwoYearsSaid(const Road& road) {
  const Choices& choices = road.out.choices;
  const std::optional<int> first = CalendarYearOf(*choices.period);
  if (!first) return std::nullopt;
  const auto periods_said = std::count_if(road.out.periods.begin(), road.out.periods.end(),
                                          [](const Found& found) { return found.period; });
  std::optional<int> second;
  std::optional<std::pair<size_t, size_t>> bare;
  if (choices.compare) {
    // "between 2003 and 2004" is one range said, read as its two end years.
    second = CalendarYearOf(*choices.compare);
    if (periods_said > 2) return std::nullopt;
  } else if (periods_said == 1) {
    if (const auto after_than = YearAfterThan(road, *first)) {
      second = after_than->first;
      bare = after_than->second;
    }
  }
  if (!second || *first == *second) return std::nullopt;
  const size_t first_at = YearWrittenAt(road, *first);
  const size_t second_at = YearWrittenAt(road, *second);
  if (first_at == std::string::npos || second_at == std::string::npos) return std::nullopt;
  if (second_at < first_at) return TwoYears{*second, *first, second_at, first_at, bare};
  return TwoYears{*first, *second, first_at, second_at, bare};
}

// True when the figure is said again for the second year, each time before its year ("saves
// in 2003 and saves in 2004"): `again` is where it is said the second time.
bool SaidBeforeEachYear(const Road& road, size_t again, const TwoYears& two) {
  return road.measure_at.size() == 1 && road.measure_at.front().second < two.first_at &&
         two.first_at < again && again < two.second_at;
}

}  // namespace

void ReadTwoYearsOfGap(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.period || !choices.date_column.empty() || choices.top ||
      !choices.groupings.empty() || choices.measures.size() != 1 || !out.shortcut.empty() ||
      !choices.share_of.empty() || !choices.chart.empty() || out.wants_trend || out.wants_share ||
      out.wants_list ||
      ((AsksForGap(road) == GapAsked::kNone || SaysChange(road)) &&
       ChangeBetweenYears(road) == GapAsked::kNone)) {
    return;
  }
  const VColumn* years = OnlyYearColumn(road, *table);
  if (years == nullptr || !OwnFigureOfYear(road, choices.measures.front(), *table, *years) ||
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        return filter.from != "user" || filter.op == "in" || filter.op == "not_in" ||
               EqualFold(filter.column, years->name);
      })) {
    return;
  }
  // Another condition may keep a year's one row out; the gap of a cell needs both rows.
  const VColumn* figure = table->Column(choices.measures.front().column);
  if (!OwnFigureOfAnyRows(road, choices.measures.front(), *table) && !choices.filters.empty() &&
      ValuesCrossingTime(choices, *table, *years) == nullptr &&
      (figure == nullptr || !YearSplitOnlyByKinds(*table, *figure, *years))) {
    return;
  }
  const std::optional<TwoYears> two = TwoYearsSaid(road);
  if (!two) return;
  // "the difference between saves in 2003 and saves in 2004": one figure said for each year.
  if (road.column_named_twice) {
    if (!SaidBeforeEachYear(road, road.column_named_twice_at, *two)) return;
    road.column_named_twice = false;
  }
  if (two->bare) road.Take(two->bare->first, two->bare->second);
  // A change is told from the year it ends in ("2005 had 20 more than 1955").
  const bool change = ChangeBetweenYears(road) != GapAsked::kNone;
  choices.filters.push_back(
      Filter{.column = years->name,
             .op = "in",
             .values = {change ? two->second : two->first, change ? two->first : two->second},
             .from = "user"});
  choices.groupings = {Grouping{.column = years->name, .from = "user"}};
  choices.period.reset();
  choices.compare.reset();
  out.wants_change = false;
  out.hints.push_back(
      StrCat("the years ", two->first, " and ", two->second, " are read on ", years->name));
}

namespace {

// "How much did wages rise from 1600 to 1800", "the difference between 1650 and 1700": two
// years said as the ends of a gap or a change, at least one of them too early to be read as a
// period, kept on the table's one year column as the two years' rows, the later first for a
// change. Only where the column reaches back to both, as far as its samples tell.
void ReadTwoEarlyYearsOfGap(Road& road, const VTable& table) {
  static const RE2 kEnds(
      R"(\b(?:from|between)\s+(?:the\s+years?\s+)?(\d{4})\s+(?:to|and|until)\s+(\d{4})\b)");
  constexpr int kFirstPeriodYear = 1800;  // years from here on are read as periods
  Choices& choices = road.out.choices;
  if (choices.period || choices.compare || !choices.groupings.empty() ||
      choices.measures.size() != 1) {
    return;
  }
  const GapAsked change = ChangeBetweenYears(road);
  if (change == GapAsked::kNone && AsksForGap(road) == GapAsked::kNone) return;
  const VColumn* years = OnlyYearColumn(road, table);
  re2::StringPiece first_said, second_said;
  if (years == nullptr || !OwnFigureOfYear(road, choices.measures.front(), table, *years) ||
      !RE2::PartialMatch(road.lowered, kEnds, &first_said, &second_said)) {
    return;
  }
  int first = 0, second = 0;
  if (!absl::SimpleAtoi(absl::string_view(first_said.data(), first_said.size()), &first) ||
      !absl::SimpleAtoi(absl::string_view(second_said.data(), second_said.size()), &second) ||
      first == second || std::min(first, second) >= kFirstPeriodYear) {
    return;
  }
  // The two years must be the reading's one list, as the gap below reads it.
  if (std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        return EqualFold(filter.column, years->name) || filter.op == "in" || filter.op == "not_in";
      })) {
    return;
  }
  // Sampled years say how far back the column reaches.
  if (!years->samples.empty()) {
    int earliest = std::numeric_limits<int>::max();
    for (const std::string& cell : years->samples) {
      int value = 0;
      if (!absl::SimpleAtoi(cell, &value)) return;
      earliest = std::min(earliest, value);
    }
    if (std::min(first, second) < earliest) return;
  }
  const size_t first_at = road.OffsetOf(first_said);
  const size_t second_at = road.OffsetOf(second_said);
  if (!road.Free(first_at, first_at + first_said.size()) ||
      !road.Free(second_at, second_at + second_said.size())) {
    return;
  }
  road.Take(first_at, first_at + first_said.size());
  road.Take(second_at, second_at + second_said.size());
  // A change is told from the year it ends in ("1800 had 22.89 more than 1600").
  const bool later_first = change != GapAsked::kNone;
  choices.filters.push_back(
      Filter{.column = years->name,
             .op = "in",
             .values = {later_first ? second : first, later_first ? first : second},
             .from = "user"});
  choices.groupings = {Grouping{.column = years->name, .from = "user"}};
  road.out.wants_change = false;
  road.out.hints.push_back(
      StrCat("the years ", first, " and ", second, " are read on ", years->name));
}

}  // namespace

void ReadGapOfTwoYearRows(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table != nullptr && !road.two_rows_read && choices.output != "difference" && !choices.top) {
    ReadTwoEarlyYearsOfGap(road, *table);
  }
  if (table == nullptr || choices.period || choices.compare || choices.top ||
      choices.groupings.size() != 1 || choices.measures.size() != 1 ||
      choices.output == "difference" || road.two_rows_read) {
    return;
  }
  const GapAsked change = ChangeBetweenYears(road);
  const GapAsked asked = change != GapAsked::kNone ? change : AsksForGap(road);
  const VColumn* years = OnlyYearColumn(road, *table);
  if (asked == GapAsked::kNone || years == nullptr ||
      !EqualFold(choices.groupings.front().column, years->name)) {
    return;
  }
  // The two years read on the year column, and nothing else listed.
  const Filter* pair = nullptr;
  for (const Filter& filter : choices.filters) {
    if (filter.op != "in" && filter.op != "not_in") continue;
    if (pair != nullptr || !EqualFold(filter.column, years->name) || filter.values.size() != 2 ||
        !filter.values[0].is_number_integer() || !filter.values[1].is_number_integer()) {
      return;
    }
    pair = &filter;
  }
  if (pair == nullptr || !OwnFigureOfYear(road, choices.measures.front(), *table, *years)) {
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (measure.agg == "sum" && figure != nullptr && !FiguresAddUp(*figure)) {
    // Each year's one cell of a figure that stands alone (a temperature, a rate): its largest
    // is the cell, where a sum of it would be refused.
    if (measure.name.empty()) measure.name = DefaultMeasureName(measure, *table);
    measure.agg = "max";
  }
  ShowAsGap(choices, asked);
  road.two_rows_read = true;
  if (change != GapAsked::kNone) TakeChangeWords(road);
  TakeGapWords(road);
  const std::string& said = measure.column;
  out.hints.push_back(StrCat("the ", said == "*" ? std::string("number of rows") : said,
                             " of the two years of ", years->name, " are set against each other"));
}

}  // namespace ks::answer::internal
