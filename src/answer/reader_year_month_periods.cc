// Months of a year said over a table that keeps its months in a column of their own (January to
// December, Jan to Dec, or 1 to 12) beside a year number and has no date: "in March 1975" keeps
// that year and that month, "between March and June 1975" the months of that span in that
// year, "in July 1973 or July 1978" both years and that month, and "which month of 1976" groups
// the months of the year kept. The month is written as the column writes it, which only a
// column whose every value was seen can tell; a span of months running across a year's end is
// no condition on each column, and is left unread.
#include <absl/time/civil_time.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/month_numbers.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/text_date_forms.h"
#include "answer/year_parts.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

constexpr int64_t kMonthsInYear = 12;

// The names a column of months goes by.
bool NamedMonth(const VColumn& column) {
  static constexpr std::string_view kNames[] = {"month", "mth", "mon", "mo", "month name"};
  return std::find(std::begin(kNames), std::end(kNames), column.words) != std::end(kNames);
}

// The month a cell names by its name or short name ("March", "mar", " MAR "); nullopt for any
// other cell.
std::optional<int> MonthOfNamedCell(std::string_view cell) { return MonthNamed(TrimSpace(cell)); }

// True for a visible text column named month whose every value was sampled, each naming a
// different month: only then is it known how the column writes each month it holds.
bool HoldsMonthNames(const VColumn& column) {
  if (column.hidden || column.personal || column.kind != "text" || !NamedMonth(column) ||
      column.distinct <= 0 || column.distinct > kMonthsInYear ||
      static_cast<int64_t>(column.samples.size()) < column.distinct) {
    return false;
  }
  std::vector<int> seen;
  for (const std::string& cell : column.samples) {
    const std::optional<int> month = MonthOfNamedCell(cell);
    if (!month || std::find(seen.begin(), seen.end(), *month) != seen.end()) return false;
    seen.push_back(*month);
  }
  return true;
}

bool HoldsMonths(const VColumn& column) {
  return HoldsMonthNames(column) || (!column.personal && HoldsMonthNumbers(column));
}

}  // namespace

YearAndMonthColumns KeptYearAndMonthColumns(const VTable& table) {
  return table.Terms().year_and_month.Get([&] {
    YearAndMonthColumns found;
    const VColumn* month = internal::OnlyColumnWhere(table, HoldsMonths);
    const VColumn* year = YearNumberColumn(table);
    if (month == nullptr || year == nullptr) return found;
    const std::vector<VColumn>& columns = table.Columns();
    found.year = static_cast<int>(year - columns.data());
    found.month = static_cast<int>(month - columns.data());
    return found;
  });
}

namespace internal {
namespace {

struct YearAndMonth {
  const VColumn* year = nullptr;
  const VColumn* month = nullptr;
};

// The year and month columns of the table when it has no date a period could be read on.
std::optional<YearAndMonth> MonthParts(const Road& road, const VTable& table) {
  if (!KeptWithoutDate(road, table)) return std::nullopt;
  const YearAndMonthColumns kept = KeptYearAndMonthColumns(table);
  if (kept.year < 0 || kept.month < 0) return std::nullopt;
  return YearAndMonth{&table.Columns()[kept.year], &table.Columns()[kept.month]};
}

// The value of the month column that names `month` (1 to 12): the number, or the cell that names
// it; nullopt when the column holds no such month.
std::optional<nlohmann::json> MonthValue(const VColumn& months, int month) {
  if (months.kind == "number") return int64_t{month};
  for (const std::string& cell : months.samples) {
    if (MonthOfNamedCell(cell) == month) return cell;
  }
  return std::nullopt;
}

// The whole months a period spans within one calendar year, as its year and its first and last
// month; nullopt for a period of any other span, or one of the whole year (read on the year
// alone).
struct MonthsOfYear {
  int64_t year = 0;
  int first = 0;
  int last = 0;
};
std::optional<MonthsOfYear> MonthsOfPeriod(const Period& period) {
  absl::CivilDay first, after;
  if (period.relative || period.start.size() != 10 || period.end.size() != 10 ||
      !absl::ParseCivilTime(period.start, &first) || !absl::ParseCivilTime(period.end, &after) ||
      first.day() != 1 || after.day() != 1 || after <= first) {
    return std::nullopt;
  }
  const absl::CivilMonth last = absl::CivilMonth(after) - 1;
  if (last.year() != first.year() || (first.month() == 1 && last.month() == kMonthsInYear)) {
    return std::nullopt;
  }
  return MonthsOfYear{first.year(), first.month(), last.month()};
}

Filter Condition(const VColumn& column, std::vector<nlohmann::json> values) {
  const bool one = values.size() == 1;
  return Filter{
      .column = column.name, .op = one ? "=" : "in", .values = std::move(values), .from = "user"};
}

std::string Said(const Period& period) {
  return period.phrase.empty() ? period.label : period.phrase;
}

// True when the compared period is written right after the asked one with only "or" between
// ("july 1973 or july 1978", "in july 1973 or in july 1978").
bool SaidOneOrOther(const Road& road, const Period& asked, const Period& compared) {
  static const RE2 kOrOnly(R"(^\s*,?\s*or\s+(?:in\s+|during\s+)?$)");
  const std::string first = Lower(asked.phrase);
  const std::string second = Lower(compared.phrase);
  const size_t first_at = first.empty() ? std::string::npos : road.lowered.find(first);
  if (first_at == std::string::npos || second.empty()) return false;
  const size_t first_end = first_at + first.size();
  const size_t second_at = road.lowered.find(second, first_end);
  if (second_at == std::string::npos) return false;
  return RE2::FullMatch(std::string_view(road.lowered).substr(first_end, second_at - first_end),
                        kOrOnly);
}

// "In July 1973 or July 1978": the two years of one month, offered as the answer, keep that
// month and either year; the reading of two years set against each other takes them from there.
// Two different months would keep each month of both years, which neither period is.
void ReadSameMonthOfTwoYears(Road& road, const YearAndMonth& parts) {
  Choices& choices = road.out.choices;
  const std::optional<MonthsOfYear> asked = MonthsOfPeriod(*choices.period);
  const std::optional<MonthsOfYear> compared = MonthsOfPeriod(*choices.compare);
  const auto periods_said = std::count_if(road.out.periods.begin(), road.out.periods.end(),
                                          [](const Found& found) { return found.period; });
  if (!asked || !compared || asked->first != asked->last || compared->first != compared->last ||
      asked->first != compared->first || asked->year == compared->year || periods_said != 2 ||
      !SaidOneOrOther(road, *choices.period, *choices.compare)) {
    return;
  }
  const std::optional<nlohmann::json> month = MonthValue(*parts.month, asked->first);
  if (!month) return;
  choices.filters.push_back(Condition(*parts.month, {*month}));
  choices.filters.push_back(Condition(*parts.year, {asked->year, compared->year}));
  road.years_of_month_offered = parts.year->name;
  // Two periods alone ask for a change between them; two years kept are the options.
  if (!SaysChange(road)) road.out.wants_change = false;
  road.out.hints.push_back(StrCat("“", Said(*choices.period), "” and “", Said(*choices.compare),
                                  "” are read on ", parts.year->name, " and ", parts.month->name));
  choices.period.reset();
  choices.compare.reset();
}

}  // namespace

void ReadYearMonthPeriod(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.period) return;
  const std::optional<YearAndMonth> parts = MonthParts(road, *table);
  if (!parts) return;
  if (choices.compare) {
    ReadSameMonthOfTwoYears(road, *parts);
    return;
  }
  const std::optional<MonthsOfYear> months = MonthsOfPeriod(*choices.period);
  if (!months) return;
  std::vector<nlohmann::json> values;
  for (int month = months->first; month <= months->last; ++month) {
    std::optional<nlohmann::json> value = MonthValue(*parts->month, month);
    // A month the column does not hold would keep too few rows unseen.
    if (!value) return;
    values.push_back(std::move(*value));
  }
  choices.filters.push_back(Condition(*parts->year, {months->year}));
  choices.filters.push_back(Condition(*parts->month, std::move(values)));
  road.out.hints.push_back(StrCat("“", Said(*choices.period), "” is read on ", parts->year->name,
                                  " and ", parts->month->name));
  choices.period.reset();
}

void ReadMonthGrain(Road& road, const VTable* table) {
  if (table == nullptr || road.grain != "month") return;
  // "The average deaths per month" is one average over the rows, each a month, not one of
  // each month of the year: an average said by the month is left unread.
  static const RE2 kRate(R"(^(?:per|a|an)\s|^monthly\b)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool averaged = std::any_of(measures.begin(), measures.end(),
                                    [](const Measure& measure) { return measure.agg == "avg"; });
  if (averaged && RE2::PartialMatch(re2::StringPiece(road.lowered.data() + road.grain_at,
                                                     road.grain_end - road.grain_at),
                                    kRate)) {
    return;
  }
  const std::optional<YearAndMonth> parts = MonthParts(road, *table);
  if (!parts) return;
  GroupByPartsOfYear(road, *parts->month);
  road.months_grouped = true;
}

void SettleMonthGrain(Road& road, const VTable* table) {
  if (!road.months_grouped || table == nullptr) return;
  const YearAndMonthColumns kept = KeptYearAndMonthColumns(*table);
  if (kept.year < 0) return;
  SettlePartsOfEveryYear(road, table->Columns()[kept.year].name, "months");
}

}  // namespace internal
}  // namespace ks::answer
