// Two whole years set against each other on a figure: "how did sales change from 2019 to
// 2021" (the range names the two years compared, the later one read), "revenue in 2021 vs
// 2019", "turnover in 2021 compared with 2019" (the bare year after the comparison word is the
// year compared with); two periods offered as the answer ("was the average rate higher in 2007
// or in 2017") name the one whose figure stands above.
#include <absl/strings/numbers.h>
#include <absl/strings/str_split.h>
#include <absl/time/civil_time.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/measure_comparatives.h"
#include "answer/reader_comparatives.h"
#include "answer/reader_date_part_of.h"
#include "answer/reader_either_counts.h"
#include "answer/reader_months_offered.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

namespace {

// Years a question may compare; outside them four digits are a code or an amount.
constexpr int kFirstYear = 1800;
constexpr int kLastYear = 2200;

std::optional<int> YearOf(re2::StringPiece digits) {
  int year = 0;
  if (!absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &year) ||
      year < kFirstYear || year > kLastYear) {
    return std::nullopt;
  }
  return year;
}

// A year said of a column of year numbers: one of the years a question may compare, or one
// within the years the column holds ("1700" over prices kept from 1565 to 1821).
std::optional<int> YearOnColumn(re2::StringPiece digits, const VColumn& column) {
  if (const std::optional<int> year = YearOf(digits)) return year;
  int year = 0;
  if (!column.least || !column.most ||
      !absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &year) ||
      year < *column.least || year > *column.most) {
    return std::nullopt;
  }
  return year;
}

Period YearPeriod(const Road& road, int year) {
  return road.calendar.Make(std::to_string(year), "year", false, absl::CivilDay(year, 1, 1),
                            absl::CivilDay(year + 1, 1, 1));
}

// Where the period's phrase is written in the question, and the byte after it; nullopt when
// it is not written there.
std::optional<std::pair<size_t, size_t>> WrittenAt(const Road& road, const Period& period) {
  const std::string phrase = AsciiLower(period.phrase);
  const size_t at = phrase.empty() ? std::string::npos : road.lowered.find(phrase);
  if (at == std::string::npos) return std::nullopt;
  return std::pair{at, at + phrase.size()};
}

// The year said bare after the asked year and "or" ("in 2015 or 2016"), taken; nullopt when
// the question says none.
std::optional<Period> YearAfterOr(Road& road, const Period& asked) {
  static const RE2 kOrYear(R"(^\s*,?\s*or\s+(?:in\s+)?(\d{4})\b)");
  const std::optional<int> read = CalendarYearOf(asked);
  const std::optional<std::pair<size_t, size_t>> written = WrittenAt(road, asked);
  if (!read || !written) return std::nullopt;
  re2::StringPiece rest(road.lowered.data() + written->second,
                        road.lowered.size() - written->second);
  re2::StringPiece digits;
  if (!RE2::PartialMatch(rest, kOrYear, &digits)) return std::nullopt;
  const size_t at = road.OffsetOf(digits);
  const std::optional<int> year = YearOf(digits);
  if (!year || *year == *read || !road.Free(at, at + digits.size())) return std::nullopt;
  road.Take(at, at + digits.size());
  return YearPeriod(road, *year);
}

// True when the compared period is written right after the asked one with only "or" between
// ("in 2007 or in 2017", "2001-01 or in 2011-01").
bool WrittenAsOneOrOther(const Road& road, const Period& asked, const Period& compared) {
  static const RE2 kOrOnly(R"(^\s*,?\s*or\s+(?:in\s+|during\s+)?$)");
  const std::optional<std::pair<size_t, size_t>> first = WrittenAt(road, asked);
  const std::optional<std::pair<size_t, size_t>> second = WrittenAt(road, compared);
  if (!first || !second || second->first < first->second) return false;
  return RE2::FullMatch(
      std::string_view(road.lowered).substr(first->second, second->first - first->second), kOrOnly);
}

// The one way the question asks the figures to stand ("higher", "fewer"); nullopt when it says
// none, or both ways. `second` is set for the lower.
std::optional<OneWaySaid> WayAsked(const Road& road) {
  static const RE2 kAbove(R"(\b(more|higher|larger|bigger|greater)\b)");
  static const RE2 kBelow(R"(\b(less|fewer|lower|smaller)\b)");
  return WaySaid(road, kAbove, kBelow, false);
}

// True for a figure that is each period's own however many rows the period holds: its rows
// counted, an average, or a total that builds up over rows (sales, units).
bool OwnFigureOfEachPeriod(const Measure& measure, const VTable& table) {
  if (measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty()) return false;
  if (measure.agg == "count" || measure.agg == "count_distinct" || measure.agg == "avg") {
    return true;
  }
  const VColumn* figure = table.Column(measure.column);
  return measure.agg == "sum" && figure != nullptr && BuildsUpOverRows(*figure);
}

// True for a sum of what falls from the sky on each day of a dated table ("precipitation",
// "rainfall_mm"): a period's fall is the total of its days'.
bool FallOfEachPeriod(const Measure& measure, const VTable& table) {
  const VColumn* figure = table.Column(measure.column);
  return measure.agg == "sum" && measure.measure_id == 0 && measure.per.empty() &&
         measure.over.empty() && figure != nullptr && FallAddsUp(*figure);
}

// The most rows of a year column that may repeat a year of another row where each year is
// still one record's year: a season split between two clubs ("2008 PIT", "2008 IND") puts one
// year on two rows, and their figures add up to the year's.
constexpr int64_t kSplitYearRows = 1;

// True when the figure is the one cell of each year's row: a number column of figures that add
// up (a total of a level, "the total temp", is no figure of a year), summed over a table whose
// year column holds each year on one row of its own, or one year on two rows of a split season,
// kept by nothing but the two years (another condition could keep one year's only row out, and
// the other would win unasked). Several rows of most years are many records' ("Rovers" and
// "Athletic" each year), whose figures are no one year's.
bool CellOfEachYear(const Measure& measure, const VTable& table, const Filter& years,
                    const Choices& choices) {
  const VColumn* figure = table.Column(measure.column);
  const VColumn* column = table.Column(years.column);
  return measure.agg == "sum" && measure.measure_id == 0 && measure.per.empty() &&
         measure.over.empty() && figure != nullptr && figure->kind == "number" &&
         FiguresAddUp(*figure) && column != nullptr && figure != column && table.rows > 0 &&
         column->distinct > kSplitYearRows && column->distinct + kSplitYearRows >= table.rows &&
         column->filled == table.rows && choices.filters.size() == 1;
}

// The one year number of a table kept by year without a date; null when it has a date, none
// or several.
const VColumn* OnlyYearNumber(const Road& road, const VTable& table) {
  if (DefaultDate(road.vocab, table) != nullptr) return nullptr;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number" || !YearNumber(column)) return false;
    return true;
  });
}

}  // namespace

bool SaysChange(const Road& road) {
  for (const absl::string_view word :
       absl::StrSplit(road.lowered, absl::ByAnyChar(" ,.;:?!()\"'"), absl::SkipEmpty())) {
    if (IsChangeWord(ToStd(word))) return true;
  }
  return false;
}

namespace {

// The filter keeping the rows of one year number said in the question, when the question
// says another year right after it with "or" ("in 2015 or 2019", "from 2019 or in 2020"):
// the filter and the bytes of the second year. Nullopt otherwise.
std::optional<std::pair<Filter*, std::pair<size_t, size_t>>> YearFilterBeforeOr(
    Road& road, const VTable& table) {
  static const RE2 kYearOr(R"(\b(\d{4})\s*,?\s+or\s+(?:in\s+|from\s+)?(\d{4})\b)");
  // A third year in the list ("2015, 2019 or 2020") is more than two options.
  static const RE2 kThirdYear(
      R"(\b\d{4}\s*,\s*\d{4}\b|\b\d{4}\s*,?\s+or\s+(?:in\s+)?\d{4}\s*,?\s+or\b)");
  if (RE2::PartialMatch(road.lowered, kThirdYear)) return std::nullopt;
  Filter* year_filter = nullptr;
  for (Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_number() || column == nullptr || !YearNumber(*column)) {
      continue;
    }
    if (year_filter != nullptr) return std::nullopt;
    year_filter = &filter;
  }
  re2::StringPiece first, second;
  if (year_filter == nullptr || !RE2::PartialMatch(road.lowered, kYearOr, &first, &second)) {
    return std::nullopt;
  }
  const VColumn& years = *table.Column(year_filter->column);
  const std::optional<int> said = YearOnColumn(first, years);
  const std::optional<int> other = YearOnColumn(second, years);
  const size_t at = road.OffsetOf(second);
  if (!said || !other || *said == *other || year_filter->values.front().get<double>() != *said ||
      !road.Free(at, at + second.size())) {
    return std::nullopt;
  }
  return std::pair{year_filter, std::pair{at, at + second.size()}};
}

// The year filter of the reading that keeps the rows of two years ("year in 2015|2019"), with
// the years written "Y1 or Y2"; null otherwise.
const Filter* TwoYearsFilter(const Road& road, const VTable& table) {
  static const RE2 kOrOnly(R"(^\s*,?\s*or\s+(?:in\s+|from\s+)?$)");
  const Filter* found = nullptr;
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    const bool two_numbers = filter.from == "user" && filter.op == "in" &&
                             filter.values.size() == 2 && filter.values[0].is_number() &&
                             filter.values[1].is_number() && column != nullptr;
    // Two months said "M1 or M2" over a column of month numbers are offered the same way.
    if (two_numbers && !road.months_offered.empty() && filter.column == road.months_offered) {
      if (found != nullptr) return nullptr;
      found = &filter;
      continue;
    }
    const bool two_years = two_numbers && YearNumber(*column);
    // Another list of values could be the options instead.
    if (found != nullptr || (!two_years && (filter.op == "in" || filter.op == "not_in"))) {
      return nullptr;
    }
    if (two_years) found = &filter;
  }
  if (found == nullptr) return nullptr;
  if (found->column == road.months_offered || found->column == road.years_of_month_offered) {
    return found;
  }
  const std::string first = StrCat(static_cast<int64_t>(found->values[0].get<double>()));
  const std::string second = StrCat(static_cast<int64_t>(found->values[1].get<double>()));
  const size_t first_at = road.lowered.find(first);
  const size_t second_at = road.lowered.find(second);
  if (first_at == std::string::npos || second_at == std::string::npos ||
      second_at < first_at + first.size()) {
    return nullptr;
  }
  const std::string_view between =
      std::string_view(road.lowered)
          .substr(first_at + first.size(), second_at - first_at - first.size());
  return RE2::FullMatch(between, kOrOnly) ? found : nullptr;
}

// True when the figure may be one row's cell in each year under the question's other plain
// conditions ("was China's fertility higher in 1970 or 1990" over a row per country and year):
// a number summed bare, every other condition one value of one column. Only the source can
// show that each year then keeps one row.
bool CellOfEachYearUnder(const Measure& measure, const VTable& table, const Filter& years,
                         const Choices& choices) {
  const VColumn* figure = table.Column(measure.column);
  if (measure.agg != "sum" || measure.measure_id != 0 || !measure.per.empty() ||
      !measure.over.empty() || figure == nullptr || figure->kind != "number" ||
      EqualFold(figure->name, years.column) || choices.filters.size() < 2) {
    return false;
  }
  return std::all_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return &filter == &years ||
           (filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
            filter.column != years.column && filter.figure_of.empty() && filter.pair.empty());
  });
}

// The one way the two years of `years` are asked to stand, when the question offers them as
// the answer ("were there more cars in 2015 or in 2019", "in 2015 or 2016, which year had more
// cars") over a figure of each year's own; nullopt otherwise. `one_row_each` is set where the
// figure is each year's only so long as each keeps one row (CellOfEachYearUnder).
std::optional<OneWaySaid> YearsSetAgainst(const Road& road, const VTable& table,
                                          const Filter& years, bool& one_row_each) {
  static const RE2 kOpening(
      R"((?:^|,)\s*(?:was|were|is|are|did|does|do|has|had|which|in\s+which)\b)");
  static const RE2 kThan(R"(\bthan\b)");
  static const RE2 kChange(
      R"(\b(change|changed|changes|grow|grew|grown|growth|rise|rose|risen|increase|increased|)"
      R"(decrease|decreased|fall|fell|fallen|drop|dropped|gain|gained|lose|lost)\b)");
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (choices.period || choices.compare || choices.top || choices.measures.size() != 1 ||
      !out.shortcut.empty() || !choices.share_of.empty() || !choices.chart.empty() ||
      out.wants_trend || out.wants_share || out.wants_list || out.wants_change ||
      !RE2::PartialMatch(road.lowered, kOpening) || RE2::PartialMatch(road.lowered, kThan) ||
      RE2::PartialMatch(road.lowered, kChange) ||
      !(OwnFigureOfEachPeriod(choices.measures.front(), table) ||
        AveragedWhenBare(road, table, choices.measures.front()) ||
        CellOfEachYear(choices.measures.front(), table, years, choices) ||
        CellOfEachYearUnder(choices.measures.front(), table, years, choices))) {
    return std::nullopt;
  }
  one_row_each = !OwnFigureOfEachPeriod(choices.measures.front(), table) &&
                 !AveragedWhenBare(road, table, choices.measures.front()) &&
                 !CellOfEachYear(choices.measures.front(), table, years, choices);
  // "which year ..." may already group by the year number; nothing else.
  if (!choices.groupings.empty() &&
      (choices.groupings.size() > 1 || !choices.groupings.front().grain.empty() ||
       !EqualFold(choices.groupings.front().column, years.column))) {
    return std::nullopt;
  }
  if (std::optional<OneWaySaid> way = WayAsked(road)) return way;
  // "was it warmer in 1990 or in 2000": an adjective that names the one figure read.
  const std::optional<Direction> adjective = ComparativeAdjective(road, table);
  if (!adjective) return std::nullopt;
  return OneWaySaid{.second = adjective->fewer, .spans = {{adjective->start, adjective->end}}};
}

// "which year was warmer, 1998 or 2010?": two bare years offered at the very end of a "which"
// question, after a comma or a colon, are the options, kept on the table's one year number;
// false when the question offers none or already keeps a year. Without "which" ("what was the
// temp, 1998 or 2010") no one of them is asked for.
bool ReadYearOptionsAtEnd(Road& road, const VTable& table) {
  static const RE2 kWhich(R"(^\s*(?:in\s+)?which\b)");
  static const RE2 kOptions(R"([,:]\s*(\d{4})\s+or\s+(\d{4})\s*\??\s*$)");
  Choices& choices = road.out.choices;
  re2::StringPiece first;
  re2::StringPiece second;
  if (choices.period || choices.compare || !RE2::PartialMatch(road.lowered, kWhich) ||
      !RE2::PartialMatch(road.lowered, kOptions, &first, &second)) {
    return false;
  }
  const VColumn* year = OnlyYearNumber(road, table);
  if (year == nullptr) return false;
  const std::optional<int> one = YearOnColumn(first, *year);
  const std::optional<int> other = YearOnColumn(second, *year);
  const size_t first_at = road.OffsetOf(first);
  const size_t second_at = road.OffsetOf(second);
  if (!one || !other || *one == *other || !road.Free(first_at, first_at + first.size()) ||
      !road.Free(second_at, second_at + second.size()) ||
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return filter.column == year->name; })) {
    return false;
  }
  road.Take(first_at, first_at + first.size());
  road.Take(second_at, second_at + second.size());
  choices.filters.push_back(
      Filter{.column = year->name, .op = "in", .values = {*one, *other}, .from = "user"});
  road.out.hints.push_back(
      StrCat("the years ", *one, " and ", *other, " offered at the end are read on ", year->name));
  return true;
}

// True when the period read is one day of a column of days that holds each day on one row of
// its own ("was the close higher on 2009-06-01 or 2009-06-02" over a row a day): the day's
// figure is then its one row's cell, however the figure adds up.
bool CellOfEachDay(const Measure& measure, const VTable& table, const Choices& choices) {
  const VColumn* figure = table.Column(measure.column);
  const VColumn* date = DateOfDatePart(choices, table);
  return choices.period && choices.period->kind == "day" && measure.agg == "sum" &&
         measure.measure_id == 0 && measure.per.empty() && measure.over.empty() &&
         figure != nullptr && figure->kind == "number" && date != nullptr &&
         EqualFold(date->db_type, "DATE") && table.rows > 0 && date->distinct == table.rows &&
         date->filled == table.rows;
}

// The two periods set against each other on the one figure read (ReadWhichOfTwoPeriods).
void ReadWhichOfTwoPeriodsOnFigure(Road& road, const VTable* table) {
  static const RE2 kOpening(R"(^\s*(?:was|were|is|are|did|does|do|has|had|which)\b)");
  static const RE2 kThan(R"(\bthan\b)");
  // "did sales grow more in 2019 or 2021" asks about a change within each period.
  static const RE2 kChange(
      R"(\b(change|changed|changes|grow|grew|grown|growth|rise|rose|risen|increase|increased|)"
      R"(decrease|decreased|fall|fell|fallen|drop|dropped|gain|gained|lose|lost)\b)");
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.period || choices.top || !choices.groupings.empty() ||
      choices.measures.size() != 1 || !out.shortcut.empty() || !choices.share_of.empty() ||
      out.wants_trend || out.wants_share || out.wants_list ||
      !RE2::PartialMatch(road.lowered, kOpening) || RE2::PartialMatch(road.lowered, kThan) ||
      RE2::PartialMatch(road.lowered, kChange)) {
    return;
  }
  // A rate or a price the question names is each period's own as its average.
  Measure& measure = choices.measures.front();
  const bool level = AveragedWhenBare(road, *table, measure);
  const bool one_a_day = !level && CellOfEachDay(measure, *table, choices);
  if (!level && !one_a_day && !OwnFigureOfEachPeriod(measure, *table) &&
      !FallOfEachPeriod(measure, *table)) {
    return;
  }
  std::optional<OneWaySaid> way = WayAsked(road);
  // "Was October 2014 or November 2014 wetter": an adjective that names the one figure read.
  if (!way) {
    if (const std::optional<Direction> adjective = ComparativeAdjective(road, *table)) {
      way = OneWaySaid{.second = adjective->fewer, .spans = {{adjective->start, adjective->end}}};
    }
  }
  if (!way) return;
  if (!choices.compare) {
    std::optional<Period> other = YearAfterOr(road, *choices.period);
    if (!other || one_a_day) return;
    choices.compare = std::move(other);
  } else if (!WrittenAsOneOrOther(road, *choices.period, *choices.compare) ||
             (one_a_day && choices.compare->kind != "day")) {
    return;
  }
  for (const auto& [start, end] : way->spans) {
    if (road.Free(start, end)) road.Take(start, end);
  }
  if (level) measure.agg = "avg";
  choices.top = Top{.n = 1, .asc = way->second, .from = "user"};
  choices.output = "comparison";
  choices.output_from = "user";
  out.hints.push_back(StrCat("“", choices.period->phrase, "” and “", choices.compare->phrase,
                             "” are set against each other, the ", way->second ? "lower" : "higher",
                             " named"));
}

}  // namespace

namespace {

// The year a day written "2022-01-01" falls in; nullopt when it is not so written.
std::optional<int> YearOfDay(std::string_view day) {
  int year = 0;
  if (day.size() < 4 || !absl::SimpleAtoi(absl::string_view(day.data(), 4), &year)) {
    return std::nullopt;
  }
  return year;
}

// True when the table's one date, as the source measured it, falls short of a year of
// `period`: a count of rows there would be a 0 read as a figure. False where the source did not
// measure its dates.
bool DatesFallShort(const VTable& table, const Choices& choices, const Period& period) {
  const VColumn* date = DateOfDatePart(choices, table);
  const std::optional<int> first = YearOfDay(period.start);
  std::optional<int> last = YearOfDay(period.end);
  if (date == nullptr || !date->first_year || !date->last_year || !first || !last) return false;
  // The end is the day after the period: the first day of a year closes the year before.
  if (period.end.ends_with("-01-01")) --*last;
  return *first < *date->first_year || *date->last_year < *last;
}

}  // namespace

void ReadWhichOfTwoPeriods(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  // "Were there more orders in 2022 or 2023": the rows the way is said of are counted.
  const std::optional<OneWaySaid> said = WayAsked(road);
  const bool rows_counted = table != nullptr && choices.period && choices.measures.empty() &&
                            said && said->spans.size() == 1 &&
                            RowsNamedRightAfter(road, said->spans.front().second);
  const Parsed before = road.out;
  const Marks taken = road.taken;
  if (rows_counted) choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  ReadWhichOfTwoPeriodsOnFigure(road, table);
  if (!choices.top || choices.measures.size() != 1 || !choices.period || !choices.compare) {
    if (rows_counted) choices.measures.clear();
    return;
  }
  // A count in a period the data does not reach is a 0 that stands for no data.
  const std::string& agg = choices.measures.front().agg;
  const bool counted = agg == "count" || agg == "count_distinct";
  if (counted && (DatesFallShort(*table, choices, *choices.period) ||
                  DatesFallShort(*table, choices, *choices.compare))) {
    road.out = before;
    road.taken = taken;
  }
}

void ReadYearsCompared(Road& road) {
  Choices& choices = road.out.choices;
  if (choices.compare || !choices.period) return;
  // "from 2019 to 2021", "between 2019 and 2021": a change over a range sets its end years
  // apart, as does the difference between them.
  static const RE2 kRange(R"(\b(?:from|between)\s+(\d{4})\s+(?:to|and|until)\s+(\d{4})\b)");
  re2::StringPiece first;
  re2::StringPiece last;
  if (choices.period->kind == "range" &&
      (road.out.wants_change || AsksForGap(road) == GapAsked::kDifference) &&
      RE2::PartialMatch(road.lowered, kRange, &first, &last)) {
    const std::optional<int> from = YearOf(first);
    const std::optional<int> to = YearOf(last);
    if (from && to && *from < *to && choices.period->start == std::to_string(*from) + "-01-01" &&
        choices.period->end == std::to_string(*to + 1) + "-01-01") {
      choices.period = YearPeriod(road, *to);
      choices.compare = YearPeriod(road, *from);
      road.out.hints.push_back(
          StrCat("“", choices.period->phrase, "” is compared with ", choices.compare->phrase));
    }
    return;
  }
  // "in 2021 vs 2019": a bare year after the comparison word; "growth in 2021 over 2019" only
  // where a change is asked.
  static const RE2 kAgainst(R"(\b(?:vs\.?|versus|compare[ds]?\s+(?:with|to)|against)\s+(\d{4})\b)");
  static const RE2 kOver(R"(\bover\s+(\d{4})\b)");
  const std::optional<int> read = CalendarYearOf(*choices.period);
  re2::StringPiece other;
  if (!read || !(RE2::PartialMatch(road.lowered, kAgainst, &other) ||
                 (road.out.wants_change && RE2::PartialMatch(road.lowered, kOver, &other)))) {
    return;
  }
  const size_t at = road.OffsetOf(other);
  const std::optional<int> year = YearOf(other);
  if (!year || *year == *read || !road.Free(at, at + other.size())) return;
  road.Take(at, at + other.size());
  choices.compare = YearPeriod(road, *year);
  road.out.hints.push_back(StrCat("“", choices.period->label, "” is compared with ", *year));
}

void ReadYearsOrOnYearColumn(Road& road, const VTable* table) {
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  if (choices.period && choices.compare) {
    // Two whole years read as periods over a table that has no date but its year number.
    const VColumn* year = OnlyYearNumber(road, *table);
    const std::optional<int> first = CalendarYearOf(*choices.period);
    const std::optional<int> second = CalendarYearOf(*choices.compare);
    // A third period said ("in 2015 or in 2019, or in 2020") is more than two options.
    const auto periods_said = std::count_if(road.out.periods.begin(), road.out.periods.end(),
                                            [](const Found& found) { return found.period; });
    if (year == nullptr || !first || !second || !choices.date_column.empty() || periods_said != 2 ||
        !WrittenAsOneOrOther(road, *choices.period, *choices.compare)) {
      return;
    }
    choices.filters.push_back(
        Filter{.column = year->name, .op = "in", .values = {*first, *second}, .from = "user"});
    road.out.hints.push_back(StrCat("“", choices.period->phrase, "” and “", choices.compare->phrase,
                                    "” are read on ", year->name));
    choices.period.reset();
    choices.compare.reset();
    // Two periods alone ask for a change between them; two years kept are the options.
    if (!SaysChange(road)) road.out.wants_change = false;
    return;
  }
  if (ReadYearOptionsAtEnd(road, *table)) return;
  const auto before_or = YearFilterBeforeOr(road, *table);
  if (!before_or) return;
  Filter& filter = *before_or->first;
  const auto [start, end] = before_or->second;
  int other = 0;
  if (!absl::SimpleAtoi(absl::string_view(road.lowered.data() + start, end - start), &other)) {
    return;
  }
  road.Take(start, end);
  filter.op = "in";
  filter.values = {filter.values.front(), other};
  road.out.hints.push_back(StrCat("the year ", other, " after “or” joins ", filter.column));
}

namespace {

// The table's one figure a bare comparative said of two years asks about ("was the lake higher
// in 1880 or in 1950" over a year and a level): a comparative of no figure of its own, or one
// whose figure names that column, and a table with no other figure than the one beside its
// years; null otherwise.
const VColumn* FigureOfBareComparative(const Road& road, const VTable& table,
                                       const VColumn& years) {
  const MeasureComparative* comparative = nullptr;
  for (const WordRun& run : WordRuns(road.lowered, false)) {
    if (!road.Free(run.start, run.end)) continue;
    const MeasureComparative* found =
        MeasureComparativeOf(std::string_view(road.lowered).substr(run.start, run.end - run.start));
    if (found == nullptr) continue;
    if (comparative != nullptr) return nullptr;
    comparative = found;
  }
  if (comparative == nullptr) return nullptr;
  const VColumn* figure = OnlyMeasuredFigure(table, &years);
  if (figure == nullptr || comparative->figures.front().empty()) return figure;
  const std::string words = Words(figure->name);
  for (const std::string_view said : comparative->figures) {
    if (!said.empty() && words.find(said) != std::string::npos) return figure;
  }
  return nullptr;
}

}  // namespace

void ReadWhichOfTwoYears(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const Filter* years = TwoYearsFilter(road, *table);
  if (years == nullptr) return;
  Parsed& out = road.out;
  Choices& choices = out.choices;
  // "Which year had more, 2001 or 1992": a count word said bare counts each year's rows, where
  // a year may hold several (one row per year would always tie).
  const VColumn* year_column = table->Column(years->column);
  const bool counted = choices.measures.empty() && BareCountWord(road) && year_column != nullptr &&
                       !OneRowPerOption(*table, *year_column);
  if (counted) choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  // "Was the lake higher in 1880 or in 1950": a bare comparative over the table's one figure.
  const VColumn* implied = choices.measures.empty() && year_column != nullptr
                               ? FigureOfBareComparative(road, *table, *year_column)
                               : nullptr;
  if (implied != nullptr) {
    choices.measures = {Measure{.column = implied->name, .agg = "sum", .from = "user"}};
  }
  bool one_row_each = false;
  const std::optional<OneWaySaid> way = YearsSetAgainst(road, *table, *years, one_row_each);
  if ((counted || implied != nullptr) && !way) choices.measures.clear();
  if (!way) {
    // Ranked by year but not read as the two set against each other ("which year had the
    // more", "which year was better"): the years are the options, and a list of both is no
    // answer.
    const bool ranked_by_year =
        !choices.top && std::any_of(choices.groupings.begin(), choices.groupings.end(),
                                    [&](const Grouping& grouping) {
                                      return EqualFold(grouping.column, years->column);
                                    });
    if (ranked_by_year) {
      road.period_unplaced = true;
      out.hints.push_back(StrCat("the two years of ", years->column, " are not set apart"));
    }
    return;
  }
  for (const auto& [start, end] : way->spans) {
    if (road.Free(start, end)) road.Take(start, end);
  }
  Measure& measure = choices.measures.front();
  if (AveragedWhenBare(road, *table, measure)) measure.agg = "avg";
  choices.groupings = {Grouping{.column = years->column, .from = "user"}};
  choices.top = Top{.n = 1, .asc = way->second, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  out.wants_rank = true;
  out.rank_asc = way->second;
  if (counted) TakeOftenOfCount(road);
  road.two_rows_read = true;
  if (one_row_each) {
    out.one_row_each = years->column;
    out.hints.push_back(
        StrCat("each of the two years of ", years->column, " must stand on one row of its own"));
  }
  out.hints.push_back(StrCat("the two years of ", years->column,
                             " are set against each other, the ", way->second ? "lower" : "higher",
                             " named"));
}

}  // namespace ks::answer::internal
