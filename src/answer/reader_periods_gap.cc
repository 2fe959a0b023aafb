// One figure over two periods set against each other: "how much more revenue was there in 2022
// than in 2021", "by how much was nonfarm higher in January 2015 than January 2014", "sales in
// 2017 vs 2016: what is the difference". The gap is the period named first less the other. Only
// for a figure that is each period's own however many rows it holds: its rows counted, an
// average the question names, or a total that builds up over rows (sales, units); a price or a
// rate summed over a period is no figure of it.
#include <re2/re2.h>

#include <optional>
#include <string>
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
  if (!OwnFigureOfPeriod(road, choices.measures.front(), *table)) {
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
