// One figure over two periods set against each other: "how much more revenue was there in 2022
// than in 2021", "by how much was nonfarm higher in January 2015 than January 2014", "sales in
// 2017 vs 2016: what is the difference". The gap is the period named first less the other. Only
// for a figure that is each period's own however many rows it holds: its rows counted, an
// average the question names, or a total that builds up over rows (sales, units); a price or a
// rate summed over a period is no figure of it, unless each period holds one row.
#include <re2/re2.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/reader_gap_output.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// True for a figure each period holds of its own, as above.
bool OwnFigureOfPeriod(const Road& road, const Measure& measure, const VTable& table) {
  static const RE2 kAverage(R"(\b(?:average|avg|mean)\b)");
  if (measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty()) return false;
  if (measure.agg == "count" || measure.agg == "count_distinct") return true;
  if (measure.agg == "avg") return RE2::PartialMatch(road.lowered, kAverage);
  const VColumn* figure = table.Column(measure.column);
  if (measure.agg != "sum" || figure == nullptr) return false;
  // A level (a price, a concentration) of a period holding one row is that row's own.
  // A time kept as text ("1:46") is shown by its gap in seconds, not as it is written.
  return BuildsUpOverRows(*figure) ||
         (figure->kind == "number" && !figure->text_number &&
          figure->ColumnFormat().format != "duration" &&
          (PeriodsHoldOneRowEach(road, table) || LevelOfTimeKept(road, table)));
}

// The date that marks the periods set against each other, when a level (a count of people
// employed, a price) is asked of two periods of one kind ("December 2015" and "December 2009")
// and the table has one date to mark them: each period's figure is then its one row's cell,
// which the engine bears out by counting the rows of each (Parsed::one_row_per), where each row
// has a date of its own and the years the dates span hold as many such periods as the table
// rows at least. Null otherwise.
const VColumn* DateOfOneRowPerPeriod(const Road& road, const Measure& measure,
                                     const VTable& table) {
  const Choices& choices = road.out.choices;
  if (measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty() ||
      measure.agg != "sum" || choices.period->kind != choices.compare->kind) {
    return nullptr;
  }
  // How many periods of each kind a year holds, at most.
  static constexpr std::pair<std::string_view, int64_t> kPerYear[] = {
      {"day", 366}, {"week", 53}, {"month", 12}, {"quarter", 4}, {"year", 1}};
  const auto grain = std::find_if(std::begin(kPerYear), std::end(kPerYear), [&](const auto& entry) {
    return entry.first == choices.period->kind;
  });
  if (grain == std::end(kPerYear)) return nullptr;
  const VColumn* figure = table.Column(measure.column);
  if (figure == nullptr || figure->kind != "number" || figure->text_number ||
      figure->ColumnFormat().format == "duration") {
    return nullptr;
  }
  const std::vector<const VColumn*> dates = table.DateColumns();
  const VColumn* dated = choices.date_column.empty() ? (dates.size() == 1 ? dates.front() : nullptr)
                                                     : table.Column(choices.date_column);
  // Each row its own date, and no more rows than periods the years of the dates span: a table
  // of daily closes or of orders is no table of one row a month.
  if (dated == nullptr || dated->kind != "date" || table.rows <= 0 ||
      dated->distinct != table.rows || dated->filled != table.rows || !dated->first_year ||
      !dated->last_year || *dated->last_year < *dated->first_year) {
    return nullptr;
  }
  const int64_t years = *dated->last_year - *dated->first_year + 1;
  return table.rows <= years * grain->second ? dated : nullptr;
}

// Where the period's phrase stands in the question; npos when it is not written there.
size_t PhraseAt(const Road& road, const Period& period) {
  const std::string phrase = Lower(TrimAsciiSpace(period.phrase));
  return phrase.empty() ? std::string::npos : road.lowered.find(phrase);
}

}  // namespace

void ReadGapOfTwoPeriods(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  // "did revenue in 2022 exceed revenue in 2021": one figure said for each period.
  const bool said_twice =
      choices.measures.size() == 2 && choices.measures[0] == choices.measures[1];
  if (table == nullptr || !choices.period || !choices.compare || choices.top ||
      !choices.groupings.empty() || (choices.measures.size() != 1 && !said_twice) ||
      !out.shortcut.empty() || !choices.share_of.empty() || out.wants_trend || out.wants_share ||
      out.wants_list || choices.output == "difference") {
    return;
  }
  // "How much did X grow from 2001 to 2017" asks the later figure less the earlier (the
  // earlier less the later for a fall).
  const std::optional<bool> falling = ChangeAmountAsked(road);
  const GapAsked asked = !falling.has_value() ? AsksForGap(road)
                         : *falling           ? GapAsked::kFewer
                                              : GapAsked::kMore;
  if (asked == GapAsked::kNone) return;
  const VColumn* one_row_per = nullptr;
  if (!OwnFigureOfPeriod(road, choices.measures.front(), *table) && !falling.has_value()) {
    one_row_per = DateOfOneRowPerPeriod(road, choices.measures.front(), *table);
  }
  if (!OwnFigureOfPeriod(road, choices.measures.front(), *table) && one_row_per == nullptr) {
    // A change asked as an amount is still the change from one period to the other.
    if (falling.has_value()) return;
    // The two periods' figures side by side would not answer the gap asked.
    out.leftover.emplace_back(choices.measures.front().column);
    out.hints.push_back(StrCat("the gap in ", choices.measures.front().column,
                               " between two periods is no figure of each period"));
    return;
  }
  const size_t period_at = PhraseAt(road, *choices.period);
  const size_t compare_at = PhraseAt(road, *choices.compare);
  if (period_at == std::string::npos || compare_at == std::string::npos ||
      period_at == compare_at) {
    return;
  }
  if (said_twice) {
    choices.measures.pop_back();
    if (road.measure_at.size() == 2) road.measure_at.pop_back();
  }
  // The gap runs from the period named first to the other; a change, from the period it ends in.
  if (falling.has_value() ? period_at < compare_at : compare_at < period_at) {
    std::swap(*choices.period, *choices.compare);
  }
  // A level of values held once in each time is each period's average: its one row, or the
  // same rows of each value.
  Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (measure.agg == "sum" && figure != nullptr && !BuildsUpOverRows(*figure) &&
      !PeriodsHoldOneRowEach(road, *table) && LevelOfTimeKept(road, *table)) {
    if (measure.name.empty()) measure.name = DefaultMeasureName(measure, *table);
    measure.agg = "avg";
  }
  if (one_row_per != nullptr) {
    out.one_row_per =
        Grouping{.column = one_row_per->name, .grain = choices.period->kind, .from = "user"};
    out.hints.push_back(StrCat("each of the two ", choices.period->kind,
                               "s must hold one row, whose ", measure.column, " is its figure"));
  }
  ShowAsGap(choices, asked);
  if (falling.has_value()) {
    TakeChangeWords(road);
    out.wants_change = false;
  }
  TakeGapWords(road);
  out.hints.push_back(StrCat("“", choices.period->phrase, "” and “", choices.compare->phrase,
                             "” are set against each other"));
}

}  // namespace ks::answer::internal
