#include "answer/check.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

#include "answer/ascii.h"
#include "answer/chart.h"
#include "answer/figure_names.h"
#include "answer/filter_values.h"
#include "answer/histogram.h"
#include "answer/match_tables.h"
#include "answer/month_order.h"
#include "answer/period_phrases.h"
#include "answer/sql_dialect.h"
#include "answer/text_number_forms.h"
#include "answer/text_rank_forms.h"
#include "answer/two_numbers.h"
#include "answer/year_cells.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"

namespace ks::answer {
namespace {

constexpr std::array<std::string_view, 8> kDateGrains = {"day", "week", "month",   "quarter",
                                                         "fy",  "year", "weekday", "month_of_year"};
constexpr int kMaxTop = 1000;

// A distinct count of a date's periods counts days, weeks, months or years of the calendar.
bool PeriodsCounted(const Measure& measure, const VColumn& column) {
  const std::string_view grain = measure.grain;
  return measure.agg == "count_distinct" && column.kind == "date" &&
         (grain == "day" || grain == "week" || grain == "month" || grain == "year");
}
constexpr std::string_view kComparedAsWholes =
    "Two periods are compared as wholes, not split by date.";

// How a figure of `column` is shown. A share its name alone calls a percent ("habitat_pct")
// whose values all lie between 0 and 1 is kept as a fraction: shown with a percent sign, 0.18
// would read as 0.18%, a hundredth of what it is, so it is shown as the number it is.
VColumn::Shown ShownFigure(const VColumn& column) {
  VColumn::Shown shown = column.ColumnFormat();
  if (shown.format == "percent" && column.format.empty() && column.text_number != kPercentUnit &&
      column.least && column.most && *column.least >= 0 && *column.most <= 1) {
    shown.format = "number";
  }
  return shown;
}

bool Has(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// One run of the check: the chosen table and the problems found so far.
class Checker {
 public:
  Checker(const Vocab& vocab, Choices& choices, const Calendar& calendar)
      : vocab_(vocab), choices_(choices), calendar_(calendar) {}

  std::vector<std::string> Run();

 private:
  void Add(std::string problem) { problems_.push_back(std::move(problem)); }
  bool ChooseTable();
  void ChooseOutput();
  const VColumn* ColumnFor(std::string_view name, std::string_view role);
  void CheckFigure(Measure& measure);
  void CheckPairFigure(Measure& measure, const VColumn& column);
  void CheckPairCondition(const Filter& filter, const VColumn& column);
  void CheckColumnCondition(Filter& filter, const VColumn& column);
  void CheckRowFigure(Measure& measure, const VColumn& column);
  void CheckGroupings();
  void ResolveCompare();
  void CompletePeriods();
  void ChooseDateColumn();
  void CompareAsWholes();
  void CheckComparison();
  void CheckFilters(std::vector<Filter>& filters, std::string_view role);
  void CheckFilter(Filter& filter, std::string_view role);
  void ApplyShareOf();
  void CheckListAndSort();
  void CheckRowPlace();
  void CheckHaving();
  void CheckAgainst();
  void CheckTrend();
  void CheckLongestRun();
  void CheckRankedPlace();

  const Vocab& vocab_;
  Choices& choices_;
  const Calendar& calendar_;
  const VTable* table_ = nullptr;
  std::vector<std::string> problems_;
};

std::vector<std::string> Checker::Run() {
  choices_.v = 1;
  choices_.source_id = vocab_.source_id;
  if (!ChooseTable()) return problems_;
  if (std::string problem = FitChart(choices_, *table_); !problem.empty()) return {problem};
  if (choices_.output == "list" && !choices_.measures.empty()) {
    choices_.output.clear();
    choices_.columns.clear();
  }
  ChooseOutput();
  if (!ValidOutput(choices_.output)) Add("unknown kind of answer " + Quote(choices_.output));
  if (choices_.measures.empty() && choices_.output != "list") Add("no measure was chosen");
  for (Measure& measure : choices_.measures) CheckFigure(measure);
  CheckGroupings();
  if (choices_.output == "distribution") {
    std::vector<Grouping> kept;
    for (const Grouping& grouping : choices_.groupings) {
      if (grouping.grain.empty()) {
        kept.push_back(grouping);
        break;
      }
    }
    choices_.groupings = std::move(kept);
    choices_.compare.reset();
    choices_.share_of.clear();
    choices_.sort.reset();
    choices_.top.reset();
    if (choices_.measures.size() > 1) choices_.measures.resize(1);
    CheckDistribution(choices_, *table_, [this](std::string problem) { Add(std::move(problem)); });
  }
  ResolveCompare();
  CompletePeriods();
  ChooseDateColumn();
  CompareAsWholes();
  CheckComparison();
  CheckFilters(choices_.filters, "filter");
  CheckFilters(choices_.share_of, "share");
  ApplyShareOf();
  if (choices_.output == "ranking" && !choices_.top && !choices_.groupings.empty()) {
    const Grouping& first = choices_.groupings.front();
    // Days of the week and months of the year are ranked like any other grouping.
    const bool over_time =
        !first.grain.empty() && first.grain != "weekday" && first.grain != "month_of_year";
    if (over_time || PeriodLike(table_->Column(first.column), calendar_)) {
      choices_.output = "trend";
    }
  }
  CheckListAndSort();
  CheckRowPlace();
  CheckHaving();
  CheckAgainst();
  if (choices_.top) {
    if (choices_.top->n < 1) {
      choices_.top.reset();
    } else {
      choices_.top->n = std::min(choices_.top->n, kMaxTop);
      if (choices_.top->from.empty()) choices_.top->from = "model";
    }
  }
  CheckTrend();
  CheckLongestRun();
  CheckRankedPlace();
  if (choices_.output == "share" && choices_.share_of.empty() && choices_.groupings.empty()) {
    Add("a share needs the part (a filter) or a grouping");
  }
  return problems_;
}

bool Checker::ChooseTable() {
  if (!choices_.table.empty()) {
    table_ = vocab_.Table(choices_.table);
    if (table_ == nullptr) {
      Add(StrCat("there is no table ", Quote(choices_.table), " in ", vocab_.source_name));
      return false;
    }
  } else if (!choices_.measures.empty() && choices_.measures.front().measure_id != 0) {
    const StoreMeasure* published = vocab_.Measure(choices_.measures.front().measure_id);
    if (published != nullptr && !published->table_ref.empty()) {
      table_ = vocab_.Table(published->table_ref);
    }
  } else if (vocab_.Tables().size() == 1) {
    table_ = &vocab_.Tables().front();
  }
  if (table_ == nullptr) {
    Add("no table was chosen");
    return false;
  }
  if (choices_.table != table_->ref && choices_.table_from.empty()) {
    choices_.table_from = "default";
  }
  choices_.table = table_->ref;
  return true;
}

void Checker::ChooseOutput() {
  if (!choices_.output.empty()) return;
  if (choices_.measures.empty() && !choices_.columns.empty()) {
    choices_.output = "list";
  } else if (choices_.compare && !choices_.groupings.empty()) {
    choices_.output = "change";
  } else if (choices_.compare) {
    choices_.output = "comparison";
  } else if (!choices_.share_of.empty()) {
    choices_.output = "share";
  } else if (std::any_of(choices_.groupings.begin(), choices_.groupings.end(),
                         [](const Grouping& g) { return !g.grain.empty(); })) {
    choices_.output = "trend";
  } else if (!choices_.groupings.empty()) {
    choices_.output = "ranking";
  } else {
    choices_.output = "number";
  }
  choices_.output_from = "default";
}

const VColumn* Checker::ColumnFor(std::string_view name, std::string_view role) {
  if (name.empty()) {
    Add(StrCat(role, ": no column given"));
    return nullptr;
  }
  const VColumn* column = table_->Column(name);
  if (column != nullptr && column->hidden) {
    Add(StrCat(role, ": the column ", Quote(name), " is not used in chat"));
    return nullptr;
  }
  if (column == nullptr) {
    Add(StrCat(role, ": there is no column ", Quote(name), " in ", table_->ref));
  }
  return column;
}

void Checker::CheckPairFigure(Measure& measure, const VColumn& column) {
  if (!KnownPairFigure(measure.pair)) {
    Add(StrCat("unknown figure ", Quote(measure.pair),
               " of two numbers (use margin, total, span, high, low, first or second)"));
    return;
  }
  // A side's own score is read from the outcome letter each cell must lead with.
  if ((!PairFigureFits(measure.pair, PairKindOf(column)) &&
       !(measure.pair == "span" && NamedYearSpans(column))) ||
      (SideOfOutcomeFigure(measure.pair) && !OutcomeLetteredScores(column))) {
    Add(StrCat("the ", measure.pair, " of ", Quote(column.name),
               ": its cells are not two numbers of that kind"));
    return;
  }
  if (measure.agg != "sum" && measure.agg != "avg" && measure.agg != "min" &&
      measure.agg != "max") {
    Add(StrCat(measure.agg, " of the ", measure.pair, " of ", Quote(column.name),
               ": only sum, avg, min or max"));
    return;
  }
  if (!measure.per.empty() || !measure.over.empty() || !measure.grain.empty() ||
      !measure.weight.empty()) {
    Add(StrCat("the ", measure.pair, " of ", Quote(column.name), " takes no divisor or grain"));
    return;
  }
  if (measure.format.empty()) measure.format = "number";
}

void Checker::CheckRowFigure(Measure& measure, const VColumn& column) {
  if (!measure.pair.empty() || (!measure.plus.empty() && !measure.less.empty())) {
    Add(StrCat("the figure of each row of ", Quote(column.name),
               " either adds columns to it or takes one away"));
    return;
  }
  if (measure.agg != "sum" && measure.agg != "avg" && measure.agg != "min" &&
      measure.agg != "max") {
    Add(StrCat(measure.agg, " of a figure of each row: only sum, avg, min or max"));
    return;
  }
  if (!measure.per.empty() || !measure.over.empty() || !measure.grain.empty() ||
      !measure.weight.empty()) {
    Add(StrCat("the figure of each row of ", Quote(column.name), " takes no divisor or grain"));
    return;
  }
  if (!measure.less.empty()) {
    const VColumn* less = ColumnFor(measure.less, "taken away");
    if (less == nullptr) return;
    measure.less = less->name;
    const bool dates = column.kind == "date" && less->kind == "date";
    if (!dates && (column.kind != "number" || less->kind != "number")) {
      Add(StrCat("cannot take ", Quote(less->name), " from ", Quote(column.name),
                 ": not two numbers or two dates"));
      return;
    }
    if (measure.format.empty()) measure.format = dates ? "days" : "number";
    return;
  }
  std::vector<std::string> parts;
  for (const std::string& name : measure.plus) {
    const VColumn* part = ColumnFor(name, "added");
    if (part == nullptr) return;
    parts.push_back(part->name);
  }
  measure.plus = std::move(parts);
  for (const std::string& name : measure.plus) {
    const VColumn& part = *table_->Column(name);
    if (part.kind != "number" || column.kind != "number") {
      Add(StrCat("cannot add ", Quote(part.name), " to ", Quote(column.name),
                 ": both must be numbers"));
      return;
    }
    if (name == column.name || YearNumber(part) || (measure.agg == "sum" && !FiguresAddUp(part))) {
      Add(StrCat("cannot add ", Quote(part.name), " to ", Quote(column.name),
                 ": its figures do not add up"));
      return;
    }
  }
  if (YearNumber(column) || (measure.agg == "sum" && !FiguresAddUp(column))) {
    Add(StrCat("cannot add up ", Quote(column.name), ": its figures do not add up"));
    return;
  }
  if (measure.format.empty()) {
    const VColumn::Shown shown = ShownFigure(column);
    measure.format = shown.format;
    measure.currency = shown.currency;
  }
}

void Checker::CheckPairCondition(const Filter& filter, const VColumn& column) {
  static const std::set<std::string, std::less<>> kCompared = {
      "=", "!=", "<", ">", "<=", ">=", "in", "not_in", "between"};
  const auto numbers = [&] {
    return std::all_of(filter.values.begin(), filter.values.end(),
                       [](const nlohmann::json& value) { return value.is_number(); });
  };
  // The year in a cell is read of a column of years kept as text, cell by cell.
  const bool fits = filter.pair == kYearOfCell
                        ? HoldsYearCells(column)
                        : PairFigureFits(filter.pair, PairKindOf(column)) &&
                              (!SideOfOutcomeFigure(filter.pair) || OutcomeLetteredScores(column));
  if (!fits || !kCompared.contains(filter.op) || !numbers()) {
    Add(StrCat("the ", filter.pair, " of ", Quote(column.name), " is compared with numbers only, ",
               filter.pair == kYearOfCell ? "over a column of years kept as text"
                                          : "over cells of two numbers of that kind"));
  }
}

void Checker::CheckFigure(Measure& measure) {
  if (measure.measure_id != 0) {
    const StoreMeasure* published = vocab_.Measure(measure.measure_id);
    if (published == nullptr) {
      Add(StrCat("there is no published measure ", measure.measure_id));
      return;
    }
    if (!published->table_ref.empty() && vocab_.Table(published->table_ref) != table_) {
      Add(StrCat("the measure ", Quote(published->name), " is defined on ", published->table_ref,
                 ", not ", table_->ref));
      return;
    }
    measure.name = published->name;
    measure.format = published->format;
    measure.currency = published->currency;
    measure.column.clear();
    measure.agg.clear();
    const std::string& said =
        !TrimSpace(published->description).empty() ? published->description : published->expression;
    measure.definition = StrCat(published->name, " = ", TrimSpace(said).empty() ? "" : said);
    if (measure.from.empty()) measure.from = "dictionary";
    return;
  }
  measure.agg = Lower(TrimSpace(measure.agg));
  if (measure.agg.empty()) measure.agg = "sum";
  if (measure.agg == "count_rows") {
    measure.agg = "count";
    measure.column = "*";
  }
  if (!AggregationLabel(measure.agg)) {
    Add(StrCat("unknown way of adding up ", Quote(measure.agg),
               " (use sum, count, count_distinct, avg, median, min or max)"));
    return;
  }
  if (measure.agg == "median" && !HasMedian(vocab_.dialect.engine)) {
    Add("the median is not available on this database");
    return;
  }
  if (measure.column.empty() || measure.column == "*") {
    if (!measure.pair.empty()) {
      Add(StrCat("the ", measure.pair, " of two numbers needs a column"));
      return;
    }
    if (!measure.plus.empty() || !measure.less.empty()) {
      Add("a figure of each row needs a column");
      return;
    }
    if (measure.agg != "count") {
      Add(measure.agg + " needs a column");
      return;
    }
    measure.column = "*";
  } else {
    const VColumn* column = ColumnFor(measure.column, "measure");
    if (column == nullptr) return;
    measure.column = column->name;
    if (!measure.plus.empty() || !measure.less.empty()) {
      CheckRowFigure(measure, *column);
      if (measure.name.empty()) measure.name = DefaultMeasureName(measure, *table_);
      if (measure.definition.empty()) measure.definition = MeasureDefinition(measure, *table_);
      if (measure.from.empty()) measure.from = "model";
      return;
    }
    if (!measure.pair.empty()) {
      CheckPairFigure(measure, *column);
      return;
    }
    const bool number = column->kind == "number";
    if ((measure.agg == "sum" || measure.agg == "avg" || measure.agg == "median") && !number) {
      Add(StrCat("cannot add up or average ", Quote(column->name), ": it is not a number"));
      return;
    }
    if (measure.agg == "sum" && YearNumber(*column)) {
      // A total of years is no figure anyone means; counts and ranges of them are.
      Add(StrCat("cannot add up ", Quote(column->name), ": it holds years"));
      return;
    }
    if (measure.agg == "sum" && !FiguresAddUp(*column) && !HarvestYield(*table_, *column) &&
        !IsSideScore(*table_, *column)) {
      // A total of ratings, positions or rates is a figure nobody means; their average is.
      Add(StrCat("cannot add up ", Quote(column->name),
                 ": its figures do not add up (a rating, score, rank, position or rate)"));
      return;
    }
    if (!measure.grain.empty() && measure.per.empty() && !PeriodsCounted(measure, *column)) {
      Add(StrCat("only the different days, weeks, months or years of a date are counted, not the ",
                 measure.grain, " of ", Quote(column->name)));
      return;
    }
    if ((measure.agg == "min" || measure.agg == "max") && !number && column->kind != "date") {
      Add(StrCat(measure.agg, " of ", Quote(column->name), ": it is neither a number nor a date"));
      return;
    }
    if (measure.format.empty()) {
      if (measure.agg == "count" || measure.agg == "count_distinct") {
        measure.format = "number";
      } else {
        const VColumn::Shown shown = ShownFigure(*column);
        measure.format = column->kind == "date" ? "date" : shown.format;
        measure.currency = shown.currency;
      }
    }
  }
  if (!measure.per.empty() && measure.agg == "avg") measure.agg = "sum";
  if (!measure.per.empty()) {
    const VColumn* per = ColumnFor(measure.per, "per");
    if (per == nullptr) return;
    measure.per = per->name;
    const std::string_view grain = measure.grain;
    if (!grain.empty() &&
        (per->kind != "date" || (grain != "day" && grain != "week" && grain != "month" &&
                                 grain != "quarter" && grain != "year"))) {
      Add(
          StrCat("only the different days, weeks, months, quarters or years of a date divide a "
                 "figure, not ",
                 "the ", grain, " of ", Quote(per->name)));
      return;
    }
  }
  if (!measure.over.empty()) {
    const VColumn* over = ColumnFor(measure.over, "over");
    if (over == nullptr) return;
    if (over->kind != "number" || measure.agg != "sum" || !measure.per.empty()) {
      Add(measure.column + " can only be divided by the total of a number column, without \"per\"");
      return;
    }
    measure.over = over->name;
  }
  if (!measure.weight.empty()) {
    const VColumn* weight = ColumnFor(measure.weight, "weight");
    if (weight == nullptr) return;
    // Weights multiply the figure, which only a number of its own can take.
    const VColumn* averaged = table_->Column(measure.column);
    if (weight->kind != "number" || measure.agg != "avg" || averaged == nullptr ||
        averaged->kind != "number" || !measure.per.empty() || !measure.over.empty()) {
      Add(measure.column + " can only be averaged with the rows counted by a number column");
      return;
    }
    measure.weight = weight->name;
  }
  if (measure.format.empty()) measure.format = "number";
  if (measure.name.empty()) measure.name = DefaultMeasureName(measure, *table_);
  if (measure.definition.empty()) measure.definition = MeasureDefinition(measure, *table_);
  if (measure.from.empty()) measure.from = "model";
}

void Checker::CheckGroupings() {
  for (Grouping& grouping : choices_.groupings) {
    const VColumn* column = ColumnFor(grouping.column, "grouping");
    if (column == nullptr) continue;
    grouping.column = column->name;
    grouping.grain = Lower(grouping.grain);
    if (column->kind == "date") {
      if (grouping.grain.empty()) grouping.grain = "month";
      if (std::find(kDateGrains.begin(), kDateGrains.end(), grouping.grain) == kDateGrains.end()) {
        Add("a date can be grouped by day, week, month, quarter, fy, year or weekday, not " +
            Quote(grouping.grain));
      }
    } else {
      grouping.grain.clear();
    }
    if (grouping.from.empty()) grouping.from = "model";
  }
}

void Checker::ResolveCompare() {
  if (!choices_.period || !choices_.compare) return;
  if (!choices_.compare->start.empty() || !choices_.compare->end.empty()) return;
  if (!CompletePeriod(*choices_.period, calendar_).empty()) return;
  for (const Found& found : FindPeriods(calendar_, choices_.compare->phrase)) {
    if (found.marker.empty()) continue;
    if (std::optional<Period> relative = calendar_.RelativeTo(found.marker, *choices_.period)) {
      relative->from = choices_.compare->from.empty() ? "user" : choices_.compare->from;
      choices_.compare = std::move(*relative);
    }
    break;
  }
}

void Checker::CompletePeriods() {
  if (choices_.period) {
    if (std::string error = CompletePeriod(*choices_.period, calendar_); !error.empty()) {
      Add(std::move(error));
    }
  }
  if (choices_.compare) {
    if (std::string error = CompletePeriod(*choices_.compare, calendar_); !error.empty()) {
      Add(std::move(error));
    }
  }
  if (choices_.period && choices_.period->kind == "all") choices_.period.reset();
}

void Checker::ChooseDateColumn() {
  const bool needed = choices_.period || choices_.compare || choices_.output == "comparison" ||
                      choices_.output == "change";
  if (!choices_.date_column.empty()) {
    if (const VColumn* column = ColumnFor(choices_.date_column, "date")) {
      choices_.date_column = column->name;
      if (column->kind != "date") {
        Add(Quote(column->name) + " is not a date, so a period cannot apply to it");
      }
    }
    return;
  }
  if (!needed) return;
  if (const VColumn* column = DefaultDate(vocab_, *table_)) {
    choices_.date_column = column->name;
    choices_.date_column_from = RuleFor(vocab_, "date_column", table_) ? "rule" : "default";
  } else {
    Add(table_->ref + " has no date column, so it cannot be limited to a period");
  }
}

void Checker::CompareAsWholes() {
  if (choices_.output != "comparison" && choices_.output != "change" && !choices_.compare) {
    return;
  }
  const size_t before = choices_.groupings.size();
  std::erase_if(choices_.groupings, [](const Grouping& g) { return !g.grain.empty(); });
  if (choices_.groupings.size() != before && !Has(choices_.notes, kComparedAsWholes)) {
    choices_.notes.emplace_back(kComparedAsWholes);
  }
}

void Checker::CheckComparison() {
  if (choices_.output == "comparison" || choices_.output == "change") {
    if (!choices_.period) {
      Add("a comparison needs a period to compare");
    } else if (!choices_.compare) {
      if (std::optional<Period> previous = calendar_.Previous(*choices_.period)) {
        previous->from = "default";
        choices_.compare = std::move(*previous);
      }
    }
    if (!choices_.compare || choices_.compare->start.empty() || choices_.compare->end.empty()) {
      Add("the period compared with needs a start and an end");
    }
  } else if (choices_.compare) {
    // The gap between one figure's two periods keeps both (the reader alone writes it).
    if (choices_.output == "difference" && choices_.groupings.empty() && choices_.period &&
        !choices_.compare->start.empty() && !choices_.compare->end.empty()) {
      return;
    }
    if (choices_.period) {
      choices_.output = choices_.groupings.empty() ? "comparison" : "change";
      choices_.output_from = "default";
    } else {
      choices_.compare.reset();
    }
  }
}

// A comparison of two cells of the row goes into the SQL as "A > B" with no cast: it holds
// only between two different columns of one kind, numbers or dates, and of no pair figure.
void Checker::CheckColumnCondition(Filter& filter, const VColumn& column) {
  const std::optional<std::string> named =
      filter.values.size() == 1 ? AsColumnReference(filter.values.front()) : std::nullopt;
  const VColumn* other = named ? table_->Column(*named) : nullptr;
  if (other == nullptr || !HavingComparison(filter.op) || !filter.pair.empty()) {
    Add(StrCat(column.name, ": another column is compared only as one value of a comparison"));
    return;
  }
  if (other == &column || other->kind != column.kind ||
      (column.kind != "number" && column.kind != "date")) {
    Add(StrCat(column.name, " cannot be compared with ", other->name,
               ": both must be numbers or both dates"));
    return;
  }
  if ((column.personal || other->personal) && filter.from == "model") {
    Add(StrCat(column.personal ? column.name : other->name,
               " holds personal data: it can only be filtered on being empty or not"));
    return;
  }
  filter.values.front() = ColumnReference(other->name);
}

void Checker::CheckFilters(std::vector<Filter>& filters, std::string_view role) {
  for (Filter& filter : filters) CheckFilter(filter, role);
}

void Checker::CheckFilter(Filter& filter, std::string_view role) {
  const VColumn* column = ColumnFor(filter.column, role);
  if (column == nullptr) return;
  filter.column = column->name;
  filter.op = NormaliseOp(filter.op);
  if (!OperatorLabel(filter.op)) {
    Add(StrCat("unknown comparison ", Quote(filter.op), " on ", column->name));
    return;
  }
  if (filter.from.empty()) filter.from = "model";
  if (filter.op == "in" || filter.op == "not_in" || filter.op == "weekday" ||
      filter.op == "month") {
    if (filter.values.empty()) {
      Add(StrCat(column->name, " ", filter.op, " needs values"));
      return;
    }
  } else if (filter.op == "between") {
    if (filter.values.size() != 2) {
      Add(column->name + " between needs two values");
      return;
    }
  } else if (filter.op == "is_null" || filter.op == "not_null") {
    filter.values.clear();
    return;
  } else {
    if (filter.values.empty()) {
      Add(StrCat(column->name, " ", filter.op, " needs a value"));
      return;
    }
    if (filter.values.size() > 1) {
      if (filter.op == "=") {
        filter.op = "in";
      } else if (filter.op == "!=") {
        filter.op = "not_in";
      } else {
        filter.values.resize(1);
      }
    }
  }
  if (std::any_of(filter.values.begin(), filter.values.end(), [](const nlohmann::json& value) {
        return AsColumnReference(value).has_value();
      })) {
    CheckColumnCondition(filter, *column);
    return;
  }
  if (!filter.pair.empty()) {
    CheckPairCondition(filter, *column);
    return;
  }
  if (column->personal && filter.from == "model") {
    Add(column->name + " holds personal data: it can only be filtered on being empty or not");
    return;
  }
  for (nlohmann::json& value : filter.values) {
    // The engine looks a named row's figure up for the question reader's conditions alone.
    if (AsRowReference(value)) {
      Add(column->name + ": the figure of a named row is set only by the question reader");
      return;
    }
    Coerced coerced = Coerce(value, *column, filter.op, calendar_);
    if (!coerced.error.empty()) {
      Add(StrCat(column->name, ": ", coerced.error));
      return;
    }
    value = std::move(coerced.value);
  }
}

void Checker::ApplyShareOf() {
  if (choices_.share_of.empty()) return;
  std::vector<std::string> columns;
  for (const Filter& part : choices_.share_of) columns.push_back(Lower(part.column));
  auto in_part = [&](const std::string& column) { return Has(columns, Lower(column)); };
  // A filled-in test on the part's column keeps the whole to the rows that hold a value.
  std::erase_if(choices_.filters,
                [&](const Filter& f) { return in_part(f.column) && f.op != "not_null"; });
  std::erase_if(choices_.groupings, [&](const Grouping& g) { return in_part(g.column); });
}

void Checker::CheckListAndSort() {
  for (std::string& name : choices_.columns) {
    if (const VColumn* column = ColumnFor(name, "list")) name = column->name;
  }
  if (choices_.sort) {
    if (const VColumn* column = ColumnFor(choices_.sort->column, "sort")) {
      choices_.sort->column = column->name;
      if (choices_.output == "list" &&
          std::none_of(choices_.columns.begin(), choices_.columns.end(),
                       [&](const std::string& c) { return EqualFold(c, column->name); })) {
        choices_.columns.push_back(column->name);
      }
    }
    if (choices_.sort->from.empty()) choices_.sort->from = "model";
  }
  if (choices_.output == "list" && choices_.columns.empty() && choices_.groupings.empty()) {
    Add("a list needs the columns to show");
  }
}

void Checker::CheckRowPlace() {
  if (!choices_.row_place) return;
  RowPlace& at = *choices_.row_place;
  // Only a loaded file's table keeps its rows in an order that means something: the file's.
  if (vocab_.kind != plugin::kKindFile || vocab_.dialect.engine != "duckdb" ||
      !table_->view_sql.empty() || table_->Column("rowid") != nullptr) {
    Add("the order of the rows is kept only in the tables of loaded files");
    return;
  }
  const bool rows_beside = at.place == "rows_after" || at.place == "rows_before";
  if (rows_beside && (choices_.compare || !choices_.share_of.empty())) {
    Add("the rows on one side of a named row are not compared with others");
  } else if (!rows_beside && (choices_.output != "list" || !choices_.measures.empty())) {
    Add("a row picked by its place in the file is shown as a list");
  }
  if (at.place == "after" || at.place == "before" || at.place == "beside" || rows_beside) {
    if (const VColumn* column = ColumnFor(at.column, "row place")) at.column = column->name;
    if (at.value.empty()) Add("the row named for a place after or before it needs its value");
  } else if (at.place != "first" && at.place != "last") {
    Add("unknown row place " + Quote(at.place));
  } else if (!choices_.date_column.empty() && !choices_.period) {
    // "Which ship was first launched, Jervis or Jackal": a date named with no period to keep
    // orders the rows by itself, which the file's order need not follow.
    Add(StrCat("the first or last row by ", Quote(choices_.date_column),
               " is not the file's first or last row"));
  }
  if (at.from.empty()) at.from = "model";
}

void Checker::CheckHaving() {
  if (!choices_.having) return;
  Having& having = *choices_.having;
  if (const VColumn* column = ColumnFor(having.column, "group condition")) {
    having.column = column->name;
    if (!having.grain.empty() &&
        !PeriodsCounted(
            Measure{.column = column->name, .agg = "count_distinct", .grain = having.grain},
            *column)) {
      Add(StrCat("groups kept by their figure cannot be the ", having.grain, "s of ",
                 Quote(column->name)));
    }
  }
  CheckFigure(having.figure);
  if (!HavingComparison(having.op)) {
    Add("unknown comparison " + Quote(having.op) + " for the groups' figure");
  }
  if (!std::isfinite(having.value)) Add("the groups' figure is compared with no number");
  // The groups kept are those of one column; splitting them further would say nothing of it.
  if (!choices_.groupings.empty() &&
      (choices_.groupings.size() != 1 || choices_.groupings.front().column != having.column)) {
    Add("the groups kept by their figure must be the groups shown");
  }
  if (choices_.compare || !choices_.share_of.empty() || choices_.top) {
    Add("groups kept by their figure are only ranked or counted");
  }
  if (having.from.empty()) having.from = "model";
}

void Checker::CheckAgainst() {
  if (!choices_.against) return;
  if (!std::isfinite(*choices_.against)) Add("the figure is set against no number");
  // One figure on one side of a number: an either-or answer over nothing grouped or ranked.
  if (!EitherWords(choices_.output) || choices_.measures.size() != 1 ||
      !choices_.groupings.empty() || choices_.compare || !choices_.share_of.empty() ||
      choices_.top || choices_.having || choices_.row_place) {
    Add("a figure set against a number is one figure, answered either way");
  }
}

void Checker::CheckTrend() {
  if (choices_.output != "trend") return;
  if (std::any_of(choices_.groupings.begin(), choices_.groupings.end(),
                  [](const Grouping& g) { return !g.grain.empty(); })) {
    return;
  }
  if (!choices_.groupings.empty() &&
      PeriodLike(table_->Column(choices_.groupings.front().column), calendar_)) {
    return;
  }
  // In a table without dates, the months or quarters of the year in a column of their own are a
  // series the calendar orders.
  if (!choices_.groupings.empty() && table_->DateColumns().empty() &&
      KeptPartOfYear(*table_, choices_.groupings.front().column)) {
    return;
  }
  std::string date_column = choices_.date_column;
  if (date_column.empty()) {
    if (const VColumn* column = DefaultDate(vocab_, *table_)) {
      date_column = column->name;
      choices_.date_column = date_column;
      choices_.date_column_from = "default";
    }
  }
  if (date_column.empty()) {
    Add("a trend needs a date to follow");
    return;
  }
  choices_.groupings.insert(choices_.groupings.begin(),
                            Grouping{.column = date_column, .grain = "month", .from = "default"});
}

void Checker::CheckLongestRun() {
  if (choices_.output != "longest_run") return;
  // The run counts rows one apart in the sort column, kept by the conditions alone: anything
  // that groups, ranks or sets the rows against others has no such run.
  const VColumn* order = choices_.sort ? table_->Column(choices_.sort->column) : nullptr;
  if (order == nullptr || (order->kind != "number" && order->kind != "date")) {
    Add("a run in a row needs a number or date column to follow");
  }
  const bool counted = choices_.measures.size() == 1 && choices_.measures.front().agg == "count" &&
                       choices_.measures.front().column == "*";
  if (!counted || !choices_.groupings.empty() || choices_.compare || !choices_.share_of.empty() ||
      choices_.top || choices_.having || choices_.row_place) {
    Add("a run in a row counts the rows the conditions keep, and nothing else");
  }
}

void Checker::CheckRankedPlace() {
  if (!choices_.top || choices_.top->place == 0) return;
  Top& top = *choices_.top;
  if (top.place < 0 || top.place > kMaxTop) {
    Add(StrCat("a place in a ranking is a number from 1 to ", kMaxTop));
    return;
  }
  // The first place is the top one itself.
  if (top.place == 1) top.place = 0;
  // A place is a rung of one ranking of groups by one figure: the writer answers it for that
  // alone, and would give the top of anything else.
  if (top.n != 1 || choices_.output != "ranking" || choices_.groupings.empty() ||
      choices_.measures.empty() || choices_.compare || !choices_.share_of.empty() ||
      choices_.row_place || choices_.against) {
    Add("a place in a ranking needs one ranking of groups by a figure, and nothing else");
  }
}

}  // namespace

Invalid::Invalid(std::vector<std::string> problems)
    : InvalidArgument(absl::StrJoin(problems, "; ")), problems_(std::move(problems)) {}

std::optional<Invalid> Check(const Vocab& vocab, Choices& choices, const Calendar& calendar) {
  std::vector<std::string> problems = Checker(vocab, choices, calendar).Run();
  if (problems.empty()) return std::nullopt;
  return Invalid(std::move(problems));
}

const VColumn* DefaultDate(const Vocab& vocab, const VTable& table) {
  if (const Rule* rule = RuleFor(vocab, "date_column", &table)) {
    const VColumn* column = table.Column(rule->machine.column);
    if (column != nullptr && column->kind == "date") return column;
  }
  std::vector<const VColumn*> dates = table.DateColumns();
  return dates.empty() ? nullptr : dates.front();
}

const Rule* RuleFor(const Vocab& vocab, std::string_view kind, const VTable* table) {
  for (const Rule& rule : vocab.rules) {
    if (rule.machine.kind != kind) continue;
    if (rule.machine.table.empty()) return &rule;
    if (table != nullptr && vocab.Table(rule.machine.table) == table) return &rule;
  }
  return nullptr;
}

std::string CompletePeriod(Period& period, const Calendar& calendar) {
  if (period.kind == "all") return "";
  if (!period.start.empty() || !period.end.empty()) {
    for (const std::string* day : {&period.start, &period.end}) {
      if (!day->empty() && !ParseDay(*day)) return Quote(*day) + " is not a date (YYYY-MM-DD)";
    }
    if (!period.start.empty() && !period.end.empty() && period.end <= period.start) {
      return "the period ends before it starts";
    }
    if (period.label.empty()) period.label = calendar.Label(period);
    if (period.phrase.empty()) period.phrase = period.label;
    if (period.from.empty()) period.from = "user";
    return "";
  }
  if (!period.phrase.empty()) {
    std::optional<Period> resolved = Resolve(calendar, period.phrase);
    if (!resolved) {
      return StrCat("the period ", Quote(period.phrase), " is not one ", brand::Product(),
                    " can read; say for example 'FY 2024-25', 'last quarter' or '1 Apr 2025 to "
                    "30 Jun 2025'");
    }
    if (!period.from.empty()) resolved->from = period.from;
    period = std::move(*resolved);
    return "";
  }
  return "a period needs dates or a phrase";
}

namespace {

// Years a whole-number column of events may hold; outside them a number is not read as a year.
constexpr int kFirstYear = 1800;
constexpr int kLastYear = 2100;

// True for a type that holds whole numbers; an unknown type is not held against the column.
bool WholeNumberType(std::string_view db_type) {
  const std::string type = AsciiLower(db_type);
  return type.empty() || Contains(type, "int");
}

// The first or last word of a short name says the year of an event ("Founded", "Year built",
// "Release"), or names the event itself by a noun that no amount is headed by ("Establishment",
// "Date of incorporation"; "Construction" or "Opening" may head a cost or a takings,
// "Foundation" what a building stands on, and "Founding members" is a count), or says "year of"
// it ("Year of construction"). "Date" and "Season" also name days of a month or numbered
// seasons, so they count only where samples show years.
bool EventYearName(std::string_view words, bool sampled) {
  static const absl::flat_hash_set<std::string_view> kEventWords = {
      "founded",       "established", "built",        "opened",       "released",     "release",
      "launched",      "formed",      "completed",    "inaugurated",  "introduced",   "born",
      "died",          "debut",       "constructed",  "incorporated", "created",      "joined",
      "admitted",      "elected",     "acquired",     "discovered",   "commissioned", "chartered",
      "erected",       "adopted",     "inducted",     "appointed",    "published",    "premiered",
      "establishment", "inception",   "inauguration", "incorporation"};
  static const absl::flat_hash_set<std::string_view> kSampledWords = {"date", "season"};
  // Only the first and last words count: found without splitting, as this runs for every
  // number column on every question.
  size_t count = 0;
  std::string_view first;
  std::string_view last;
  for (size_t start = 0; start < words.size();) {
    const size_t space = std::min(words.find(' ', start), words.size());
    if (space > start) {
      last = words.substr(start, space - start);
      if (count++ == 0) first = last;
    }
    start = space + 1;
  }
  constexpr size_t kMaxNameWords = 3;
  if (count == 0 || count > kMaxNameWords) return false;
  if (count >= 3 && words.starts_with("year of ")) return true;
  for (const std::string_view part : {first, last}) {
    if (kEventWords.contains(part) || (sampled && kSampledWords.contains(part))) return true;
  }
  return false;
}

}  // namespace

// True when every sample is a whole number within the years; true for no samples, since
// number columns are seldom sampled and the name must then carry the reading.
bool SamplesAreYears(const std::vector<std::string>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](const std::string& sample) {
    int value = 0;
    return absl::SimpleAtoi(sample, &value) && value >= kFirstYear && value <= kLastYear;
  });
}

bool YearNumber(const VColumn& column) {
  if (column.kind != "number" || column.hidden) return false;
  const std::string words = Words(column.name);
  if (words == "year" || words == "yr" || words.ends_with(" year") || words.ends_with(" yr")) {
    return true;
  }
  return WholeNumberType(column.db_type) && SamplesAreYears(column.samples) &&
         EventYearName(words, !column.samples.empty());
}

bool NamesPlaceInOrder(std::string_view words) {
  static const RE2 kPlaceWord(
      R"(\b(?:place|placing|position|pos|rank|ranking|finish|finished|seed|standing)\b)");
  return RE2::PartialMatch(words, kPlaceWord);
}

bool FiguresAddUp(const VColumn& column) {
  // Words of a column name that say each figure stands alone: a rating, a place on a scale or
  // on the globe, a height or depth above or below something, an age or a length of life, a
  // share, a density, a yield or growth (a share of something else), a rate of one thing per
  // another or per head, an index, a reading of the weather, a figure that is already an
  // average of others, or one of a single unit ("Unit Cost", "unit_price").
  static const absl::flat_hash_set<std::string_view> kStandAlone = {
      "rating", "ratings",  "score",    "scores",     "latitude",   "longitude", "lat",
      "lng",    "lon",      "altitude", "elevation",  "elev",       "height",    "depth",
      "age",    "pct",      "percent",  "percentage", "ratio",      "density",   "temperature",
      "temp",   "speed",    "mpg",      "per",        "yield",      "yields",    "growth",
      "rate",   "rates",    "percap",   "capita",     "expectancy", "life",      "index",
      "bmi",    "pressure", "humidity", "avg",        "average",    "mean",      "median",
      "dens",   "unit"};
  if (column.semantic == "percent" || column.text_number == kPercentUnit) return false;
  // Places in a ranking, read from cells with tie marks ("T3"), whatever the column is named.
  if (column.text_number == kTiedRankUnit) return false;
  // A total or share of places is no figure: 1st and 3rd are not 4th of anything.
  if (NamesPlaceInOrder(Words(column.name))) return false;
  // The high or low a column ends with is a level reached ("record high", "normal low",
  // "temp max"); "high school" or "low income" before another word may name things counted.
  static const absl::flat_hash_set<std::string_view> kLevelReached = {
      "high", "highs", "low", "lows", "max", "maximum", "minimum"};
  const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
  for (const std::string& word : words) {
    if (kStandAlone.contains(word)) return false;
  }
  return words.empty() || !kLevelReached.contains(words.back());
}

bool HarvestYield(const VTable& table, const VColumn& column) {
  // A yield of money (a bond's, a dividend's) is a share of a price; one of a crop or a plant is
  // an amount harvested, never below nothing, which the varieties or fields of one site add up to.
  static const absl::flat_hash_set<std::string_view> kYield = {"yield", "yields"};
  static const RE2 kShareOfMoney(
      R"(\b(?:dividend|bond|coupon|interest|annual|annualized|annualised|effective|pct|percent|)"
      R"(rate|ratio|return|returns|net)\b)");
  if (column.kind != "number" || column.format == "percent" || column.format == "money" ||
      column.semantic == "percent" || !column.text_number.value_or("").empty() ||
      (column.least && *column.least < 0)) {
    return false;
  }
  const std::string words = Words(column.name);
  if (RE2::PartialMatch(words, kShareOfMoney)) return false;
  // Beside prices or coupons the yield is one of a security.
  static const RE2 kSecurity(
      R"(\b(?:price|prices|coupon|maturity|dividend|dividends|bond|bonds)\b)");
  for (const VColumn& other : table.Columns()) {
    if (!other.hidden && RE2::PartialMatch(Words(other.name), kSecurity)) return false;
  }
  const std::vector<std::string> parts = absl::StrSplit(words, ' ', absl::SkipEmpty());
  return std::any_of(parts.begin(), parts.end(),
                     [](const std::string& word) { return kYield.contains(word); });
}

bool BuildsUpOverRows(const VColumn& figure) {
  static const RE2 kFlow(
      R"(\b(revenue|revenues|sales|sold|orders|ordered|amount|quantity|qty|units|spend|spent|)"
      R"(spending|profit|profits|income|expense|expenses|turnover|takings|fees|payments|paid|gross|)"
      // Counts of events build up as money does: a year's deaths add to the next year's.
      R"(count|deaths|fatalities|casualties|injuries|injured|killed|births)\b)");
  static const RE2 kPerThing(R"(\b(price|prices|rate|rates|per|average|avg|mean)\b)");
  const std::string words = Words(figure.name);
  return FiguresAddUp(figure) && RE2::PartialMatch(words, kFlow) &&
         !RE2::PartialMatch(words, kPerThing);
}

bool FallAddsUp(const VColumn& figure) {
  static const RE2 kFall(R"(\b(?:precipitation|precip|rainfall|rain|snowfall)\b)");
  static const RE2 kPerThing(R"(\b(?:average|avg|mean|median|rate|per|normal|max|min)\b)");
  if (figure.kind != "number" || !FiguresAddUp(figure)) return false;
  const std::string words = Words(figure.name);
  return RE2::PartialMatch(words, kFall) && !RE2::PartialMatch(words, kPerThing);
}

bool PeriodLike(const VColumn* column, const Calendar& calendar) {
  if (column != nullptr && YearNumber(*column)) return true;
  if (column == nullptr || column->kind != "text" || column->samples.size() < 2) return false;
  for (const std::string& sample : column->samples) {
    std::optional<Period> period = Resolve(calendar, sample);
    if (!period || period->relative) return false;
  }
  return true;
}

}  // namespace ks::answer
