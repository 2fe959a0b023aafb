// Quarters said over a table that keeps its quarters in a column of their own (Q1 to Q4, or 1 to
// 4) beside a year number and has no date: "in the second quarter of 1972" and "in Q3 1971" keep
// that year and that quarter; "in the first quarter" keeps the first quarter of every year. Over
// a column of labels of one quarter of one year each ("Q3 2019"), "in Q3 2019" keeps that label
// and "which quarter" groups by the labels. A
// quarter read as a span of dates has nothing to apply to there, and would leave the question
// unread.
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/time/civil_time.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/month_numbers.h"
#include "answer/month_order.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/year_parts.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

constexpr int64_t kQuartersInYear = 4;
constexpr int kMonthsInQuarter = 3;

// The quarter a cell names: "Q3", "q3" or "3"; nullopt for any other cell.
std::optional<int64_t> QuarterOfCell(absl::string_view cell) {
  cell = absl::StripAsciiWhitespace(cell);
  if (!cell.empty() && (cell.front() == 'Q' || cell.front() == 'q')) cell.remove_prefix(1);
  int64_t number = 0;
  if (cell.size() != 1 || !absl::SimpleAtoi(cell, &number) || number < 1 ||
      number > kQuartersInYear) {
    return std::nullopt;
  }
  return number;
}

// True for a visible column named quarter whose sampled cells each name a quarter, four
// different values at most.
bool HoldsQuarters(const VColumn& column) {
  static constexpr std::array<std::string_view, 4> kNames = {"quarter", "qtr", "quarter of year",
                                                             "qtr of year"};
  if (column.hidden || column.personal ||
      std::find(kNames.begin(), kNames.end(), column.words) == kNames.end() ||
      column.distinct <= 0 || column.distinct > kQuartersInYear) {
    return false;
  }
  if (column.kind == "number") {
    // A number column may be measured rather than sampled.
    const bool whole =
        column.db_type.empty() || absl::StrContains(absl::AsciiStrToLower(column.db_type), "int");
    if (!whole || (column.least && *column.least < 1) ||
        (column.most && *column.most > kQuartersInYear) ||
        (column.samples.empty() && !(column.least && column.most))) {
      return false;
    }
  } else if (column.kind != "text" || column.samples.empty()) {
    return false;
  }
  return std::all_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& cell) { return QuarterOfCell(cell).has_value(); });
}

}  // namespace

YearAndQuarterColumns KeptYearAndQuarterColumns(const VTable& table) {
  return table.Terms().year_and_quarter.Get([&] {
    YearAndQuarterColumns found;
    const VColumn* quarter = internal::OnlyColumnWhere(table, HoldsQuarters);
    const VColumn* year = YearNumberColumn(table);
    if (quarter == nullptr || year == nullptr) return found;
    const std::vector<VColumn>& columns = table.Columns();
    found.year = static_cast<int>(year - columns.data());
    found.quarter = static_cast<int>(quarter - columns.data());
    return found;
  });
}

namespace internal {
namespace {

// The value of the quarter column that names quarter `number`, written as its cells are: a
// number, its digit as text, or "Q" and the digit in the case of its samples.
nlohmann::json QuarterValue(const VColumn& quarters, int64_t number) {
  if (quarters.kind == "number") return number;
  const std::string digit = std::to_string(number);
  const std::string& sample = quarters.samples.front();
  const absl::string_view trimmed = absl::StripAsciiWhitespace(sample);
  if (trimmed.size() == 2) return StrCat(std::string(1, trimmed.front()), digit);
  return digit;
}

Filter Equal(const VColumn& column, nlohmann::json value) {
  return Filter{.column = column.name, .op = "=", .values = {std::move(value)}, .from = "user"};
}

// The quarter of the year a period spans, with its year; nullopt for a period of any other span.
std::optional<std::pair<int64_t, int64_t>> QuarterOfPeriod(const Period& period) {
  absl::CivilDay first, after;
  if (period.start.size() != 10 || period.end.size() != 10 ||
      !absl::ParseCivilTime(period.start, &first) || !absl::ParseCivilTime(period.end, &after) ||
      first.day() != 1 || (first.month() - 1) % kMonthsInQuarter != 0 ||
      absl::CivilMonth(after) != absl::CivilMonth(first) + kMonthsInQuarter || after.day() != 1) {
    return std::nullopt;
  }
  return std::pair{int64_t{first.year()}, (first.month() - 1) / kMonthsInQuarter + 1};
}

// The year and quarter columns of the table when it has no date the period could be read on.
std::optional<std::pair<const VColumn*, const VColumn*>> QuarterParts(const Road& road,
                                                                      const VTable& table) {
  if (!KeptWithoutDate(road, table)) return std::nullopt;
  const YearAndQuarterColumns kept = KeptYearAndQuarterColumns(table);
  if (kept.year < 0 || kept.quarter < 0) return std::nullopt;
  return std::pair{&table.Columns()[kept.year], &table.Columns()[kept.quarter]};
}

// How a column writes its quarters when each cell is one quarter of one year ("Q3 2019",
// "2019-Q3", "q3/2019"): which comes first, the letter's case and what stands between.
struct QuarterLabelForm {
  bool quarter_first = true;
  std::string letter;
  std::string between;

  bool operator==(const QuarterLabelForm&) const = default;
};

std::optional<QuarterLabelForm> QuarterLabelFormOf(const std::string& cell) {
  const std::optional<QuarterLabel> label = ReadQuarterLabel(cell);
  if (!label) return std::nullopt;
  return QuarterLabelForm{
      .quarter_first = label->quarter_first, .letter = label->letter, .between = label->between};
}

// The form of a visible text column whose every sampled cell is a quarter label written alike.
std::optional<QuarterLabelForm> LabelsQuarters(const VColumn& column) {
  if (column.hidden || column.personal || column.kind != "text" || column.samples.empty()) {
    return std::nullopt;
  }
  std::optional<QuarterLabelForm> form;
  for (const std::string& cell : column.samples) {
    const std::optional<QuarterLabelForm> its = QuarterLabelFormOf(cell);
    if (!its || (form && !(*form == *its))) return std::nullopt;
    form = its;
  }
  return form;
}

// The table's one column of quarter labels, where it has no date a period could be read on.
const VColumn* QuarterLabels(const Road& road, const VTable& table) {
  if (!KeptWithoutDate(road, table)) return nullptr;
  return OnlyColumnWhere(table,
                         [](const VColumn& column) { return LabelsQuarters(column).has_value(); });
}

// "in Q3 2019" over a column of labels "Q3 2019": the rows of that label.
void ReadPeriodOnQuarterLabels(Road& road, const VTable& table,
                               const std::pair<int64_t, int64_t>& quarter) {
  const VColumn* labels = QuarterLabels(road, table);
  if (labels == nullptr) return;
  const QuarterLabelForm form = *LabelsQuarters(*labels);
  const std::string number = std::to_string(quarter.second);
  const std::string year = std::to_string(quarter.first);
  const std::string label = form.quarter_first ? StrCat(form.letter, number, form.between, year)
                                               : StrCat(year, form.between, form.letter, number);
  Choices& choices = road.out.choices;
  choices.filters.push_back(Equal(*labels, label));
  const Period& period = *choices.period;
  road.out.hints.push_back(StrCat("“", period.phrase.empty() ? period.label : period.phrase,
                                  "” is read as ", labels->name, " ", label));
  choices.period.reset();
}

// "The second quarter", "the 3rd quarter" said with no year: the quarter of every year. Group 1:
// the ordinal, group 2: the word quarter.
void ReadQuarterOfEveryYear(Road& road, const VTable& table) {
  static const RE2 kOrdinalQuarter(
      R"(\b(first|second|third|fourth|1st|2nd|3rd|4th)\s+(quarter)\b)");
  re2::StringPiece ordinal, word;
  if (!RE2::PartialMatch(road.lowered, kOrdinalQuarter, &ordinal, &word)) return;
  const size_t at = road.OffsetOf(ordinal);
  if (!road.Free(at, at + ordinal.size())) return;
  // "The first quarter of the year" still names no year; "the first quarter of 2001" was read as
  // a period, and a year said after the ordinal in another form is left unread.
  static const RE2 kYearNear(R"(^\s*(?:of\s+|,\s*)?(?:'\d\d|\d{4})\b)");
  if (RE2::PartialMatch(re2::StringPiece(word.data() + word.size()), kYearNear)) return;
  // Over every year a figure said bare ("the support in the first quarter") is one cell of
  // each year, never their sum: only a total said adds them up.
  static const RE2 kTotal(R"(\b(?:total|combined|altogether|sum|all\s+together)\b)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool summed = std::any_of(measures.begin(), measures.end(),
                                  [](const Measure& measure) { return measure.agg == "sum"; });
  if (summed && !RE2::PartialMatch(road.lowered, kTotal)) return;
  const std::optional<std::pair<const VColumn*, const VColumn*>> parts = QuarterParts(road, table);
  if (!parts) return;
  static constexpr std::array<std::string_view, 4> kOrdinals = {"first", "second", "third",
                                                                "fourth"};
  const std::string said(ordinal.data(), ordinal.size());
  int64_t number = 0;
  for (size_t index = 0; index < kOrdinals.size(); ++index) {
    if (said == kOrdinals[index] || said.front() == static_cast<char>('1' + index)) {
      number = static_cast<int64_t>(index) + 1;
    }
  }
  if (number == 0) return;
  const VColumn& quarters = *parts->second;
  road.Take(at, at + ordinal.size());
  road.TakeIfFree(word);
  road.out.choices.filters.push_back(Equal(quarters, QuarterValue(quarters, number)));
  road.out.hints.push_back(StrCat("“", said, " quarter” is read on ", quarters.name));
}

}  // namespace

void ReadQuarterParts(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.compare) return;
  if (!choices.period) {
    if (absl::StrContains(road.lowered, "quarter")) ReadQuarterOfEveryYear(road, *table);
    return;
  }
  if (choices.period->relative) return;
  const std::optional<std::pair<int64_t, int64_t>> quarter = QuarterOfPeriod(*choices.period);
  if (!quarter) return;
  const std::optional<std::pair<const VColumn*, const VColumn*>> parts = QuarterParts(road, *table);
  if (!parts) {
    ReadPeriodOnQuarterLabels(road, *table, *quarter);
    return;
  }
  const auto& [year, quarters] = *parts;
  choices.filters.push_back(Equal(*year, quarter->first));
  choices.filters.push_back(Equal(*quarters, QuarterValue(*quarters, quarter->second)));
  const Period& period = *choices.period;
  road.out.hints.push_back(StrCat("“", period.phrase.empty() ? period.label : period.phrase,
                                  "” is read on ", year->name, " and ", quarters->name));
  choices.period.reset();
}

void ReadQuarterGrain(Road& road, const VTable* table) {
  if (table == nullptr || road.grain != "quarter") return;
  const std::optional<std::pair<const VColumn*, const VColumn*>> parts = QuarterParts(road, *table);
  if (!parts) {
    // Labels of a quarter of one year each are a breakdown of their own, as the parts are.
    if (const VColumn* labels = QuarterLabels(road, *table)) GroupByPartsOfYear(road, *labels);
    return;
  }
  GroupByPartsOfYear(road, *parts->second);
  road.quarters_grouped = true;
}

void SettleQuarterGrain(Road& road, const VTable* table) {
  if (!road.quarters_grouped || table == nullptr) return;
  const YearAndQuarterColumns kept = KeptYearAndQuarterColumns(*table);
  if (kept.year < 0) return;
  SettlePartsOfEveryYear(road, table->Columns()[kept.year].name, "quarters");
}

bool KeptWithoutDate(const Road& road, const VTable& table) {
  return road.out.choices.date_column.empty() && table.DateColumns().empty() &&
         DefaultDate(road.vocab, table) == nullptr;
}

void GroupByPartsOfYear(Road& road, const VColumn& parts) {
  road.out.choices.groupings.push_back(Grouping{.column = parts.name, .from = "user"});
  // Where the part itself is said ("month" of "by month"), as a column named to group by is.
  const size_t last_space = road.grain_end > road.grain_at
                                ? road.lowered.find_last_of(' ', road.grain_end - 1)
                                : std::string::npos;
  const size_t said_at = last_space == std::string::npos || last_space < road.grain_at
                             ? road.grain_at
                             : last_space + 1;
  road.out.group_at.try_emplace(parts.name, said_at);
  // Quarters and months of a column are no dates a trend can follow: they are a breakdown.
  road.out.wants_trend = false;
  road.out.hints.push_back(StrCat("“", road.grain, "” is read as ", parts.name));
  road.grain.clear();
}

void SettlePartsOfEveryYear(Road& road, std::string_view year, std::string_view parts) {
  const Choices& choices = road.out.choices;
  const bool one_year =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        return EqualFold(filter.column, year) && filter.op == "=" && filter.values.size() == 1;
      });
  const bool averaged = !choices.measures.empty() &&
                        std::all_of(choices.measures.begin(), choices.measures.end(),
                                    [](const Measure& measure) { return measure.agg == "avg"; });
  if (one_year || averaged) return;
  road.period_unplaced = true;
  road.out.hints.push_back(StrCat("the ", parts, " of every year would be added together"));
}

}  // namespace internal
}  // namespace ks::answer
