// Rankings (rows keyed by one or more keys, largest first unless the top N is ascending),
// two-way charts and trends.
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <cmath>
#include <unordered_map>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "answer/how.h"
#include "answer/ranked_place.h"
#include "answer/shape.h"
#include "answer/shape_steps.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

constexpr size_t kRunnerUps = 2;

// Digits and dots only, so "2003" and "4.5" pass while "-5", "1,200" and an empty text do not.
// RankingTexts uses it to find row names that say little without their column.
bool IsNumberText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// A percentage as a whole number, an exact half going to the even neighbour.
long long EvenPercent(double value) { return std::llrint(value); }

// A row without a figure still takes a place, as null, so that the values line up one for one with
// the categories made from the same rows.
Series FirstSeries(const std::string& name, const std::vector<PivotRow>& rows) {
  Series series{.name = name, .values = {}};
  series.values.reserve(rows.size());
  for (const PivotRow& row : rows) {
    series.values.push_back(row.cur.empty() ? std::nullopt : row.cur.front());
  }
  return series;
}

// "North (7,100)" for each row after the first, at most two.
std::vector<std::string> RunnerUps(const std::vector<PivotRow>& rows, const Unit& unit,
                                   const RegionFacts& region) {
  // Row 0 is skipped because the headline already names it. The rows are taken in the order given,
  // so they must arrive ranked.
  std::vector<std::string> out;
  for (size_t i = 1; i < rows.size() && out.size() < kRunnerUps; ++i) {
    out.push_back(
        absl::StrFormat("%s (%s)", RowLabel(rows[i]), unit.Short(FirstFigure(rows[i]), region)));
  }
  return out;
}

// Called only when there are at least two rows, so there is a runner-up to name.
std::string Then(const std::vector<std::string>& runner_ups) {
  return StrCat("Then ", JoinOr(runner_ups, "and"), ".");
}

// The figure a place in the ranking, or a tie at its top, is said of: a largest or smallest of
// each group is the figure itself ("the 2nd highest points", not "the 2nd highest largest
// points").
std::string PlaceFigureName(const Measure& measure) {
  // The first letter is lowered before the prefixes are compared, so "Largest points" becomes
  // "largest points" and then "points". With an aggregate other than max or min the word stays, as
  // it is then part of the figure's own name.
  std::string name = LowerFirst(measure.name);
  for (std::string_view extreme : {"largest ", "smallest "}) {
    if ((measure.agg == "max" || measure.agg == "min") && name.starts_with(extreme)) {
      name.erase(0, extreme.size());
    }
  }
  return name;
}

// True when a top-one ranking came back with more than one row: the query keeps every group
// tied for the top figure.
bool TiedAtTop(const Choices& choices, const std::vector<PivotRow>& rows) {
  return choices.top && choices.top->n == 1 && rows.size() > 1;
}

// "North and West tie with 520 of sales each." No winner is named among equals.
void TieTexts(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  std::vector<std::string> labels;
  for (const PivotRow& row : rows) labels.push_back(RowLabel(row));
  const std::string period = InPeriod(choices);
  // A place below the top can be tied too, as the query may return several rows for it. Its words
  // then stand in for "highest" or "lowest": "North and West tie for the 2nd highest points, with
  // 64 each."
  const std::string place = RankedPlaceWords(*choices.top);
  shaped.headline =
      absl::StrFormat("%s tie for the %s %s%s, with %s each.", JoinOr(labels, "and"),
                      !place.empty()     ? place
                      : choices.top->asc ? "lowest"
                                         : "highest",
                      PlaceFigureName(choices.measures.front()), period,
                      FirstUnit(shaped).Short(FirstFigure(rows.front()), in.calendar.region));
  // A list that has reached kTopTies rows is taken as cut short, and the reader is told so.
  if (rows.size() >= static_cast<size_t>(kTopTies)) {
    shaped.supporting = absl::StrFormat("Only the first %d of those tied are shown.", kTopTies);
  }
}

// The cases are tried in order and the first that fits writes the texts: a tie, a place below the
// top, a pack measure, a single row, then the usual leader with its runners-up. The tie must come
// first, since the later cases name one row as the winner. There must be at least one row and one
// measure.
void RankingTexts(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  if (TiedAtTop(choices, rows)) {
    TieTexts(shaped, in, rows);
    return;
  }
  const Measure& measure = choices.measures.front();
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;
  const bool ascending = choices.top && choices.top->asc;
  const PivotRow& top = rows.front();
  const std::string top_text = unit.Short(FirstFigure(top), region);
  const std::string in_period = InPeriod(choices);
  // Both forms begin with a space, so the formats below put none before the period.
  const std::string period = in_period.empty() ? " overall" : in_period;
  // One place below the top keeps its own groups alone: nothing ranks beside them to follow.
  if (const std::string place = choices.top ? RankedPlaceWords(*choices.top) : ""; !place.empty()) {
    // A figure's own values ranked name no thing that has them: "The 2nd highest goals was 64."
    if (choices.groupings.size() == 1 && choices.groupings.front().column == measure.column) {
      // This uses `in_period`, not `period`, so that without a period the sentence simply ends on
      // the figure instead of saying "overall".
      shaped.headline = absl::StrFormat("The %s %s%s was %s.", place, PlaceFigureName(measure),
                                        in_period, top_text);
      return;
    }
    shaped.headline = absl::StrFormat("%s had the %s %s%s, with %s.", RowLabel(top), place,
                                      PlaceFigureName(measure), period, top_text);
    return;
  }

  if (PackMeasure(&in.vocab, measure) != nullptr) {
    std::string name = RowLabel(top);
    // A bare number makes a poor subject, so the column's name goes before it: key "30" of a
    // column called "Age" reads "Age 30 had the highest ...". With two keys the label is left as
    // it is.
    if (in.query.keys.size() == 1 && IsNumberText(name)) {
      name = StrCat(ChatOf(&in.table, in.query.keys.front().column), " ", name);
    }
    shaped.headline =
        absl::StrFormat("%s had the %s %s%s: %s.", name, ascending ? "lowest" : "highest",
                        LowerFirst(measure.name), choices.period ? period : "", top_text);
    if (rows.size() > 1) shaped.supporting = Then(RunnerUps(rows, unit, region));
    return;
  }
  // With one row there is nobody to lead, so the figure is named first: "Sales overall: North,
  // with 9,400."
  if (rows.size() == 1) {
    shaped.headline = absl::StrFormat("%s%s: %s, with %s.", UpperFirst(measure.name), period,
                                      RowLabel(top), top_text);
    return;
  }
  // This is a view into `period`, which must outlive it. Removing three characters takes " in" but
  // leaves the next space, so " in 2024" becomes " 2024" and the headline reads "North led 2024
  // with ...". " overall" does not match and stays whole.
  std::string_view phrase = period;
  if (phrase.starts_with(" in")) phrase.remove_prefix(3);
  // A count reads "with 641 days", any other figure "with 9,400 of sales".
  const std::optional<std::string> things = CountedThings(measure.name, top_text == "1");
  const std::string figure =
      things ? StrCat(top_text, " ", *things) : StrCat(top_text, " of ", LowerFirst(measure.name));
  shaped.headline = absl::StrFormat("%s %s%s with %s.", RowLabel(top),
                                    ascending ? "was lowest" : "led", phrase, figure);
  shaped.supporting = Then(RunnerUps(rows, unit, region));
}

// Needs at least one row, and relies on the rows being ranked: the first is the leader, the second
// its nearest rival and the last the far end.
void RankingChips(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;
  const bool ascending = choices.top && choices.top->asc;
  const size_t n = rows.size();
  const PivotRow& top = rows.front();
  // A share makes sense only for figures that can be added up. It is a share of the rows shown:
  // 9,400 among 9,400, 7,100 and 3,500 is 100 * 9,400 / 20,000, so "47% of these 3".
  if (Additive(choices.measures.front()) && n > 1) {
    double sum = 0;
    for (const PivotRow& row : rows) sum += FirstFigure(row);
    // This guards the division against a zero sum, and a negative sum would flip the sign of the
    // share.
    if (sum > 0) {
      shaped.summary_chips.push_back(
          SummaryChip{.label = absl::StrFormat("%s is %d%% of these %d", RowLabel(top),
                                               EvenPercent(100 * FirstFigure(top) / sum), n),
                      .value = "",
                      .tone = "neutral"});
    }
    // In an ascending ranking the first row is the lowest, so it is not ahead of anything, and
    // rows tied at the top have no lead. The outer test on `n` makes rows[1] exist.
    if (!ascending && !TiedAtTop(choices, rows)) {
      shaped.summary_chips.push_back(
          SummaryChip{.label = StrCat("Ahead of ", RowLabel(rows[1]), " by"),
                      .value = unit.Short(FirstFigure(top) - FirstFigure(rows[1]), region),
                      .tone = "neutral"});
    }
  }
  if (n > 2) {
    // Smallest first in an ascending ranking: the smallest row is the top one there.
    const PivotRow& smallest = ascending ? top : rows.back();
    shaped.summary_chips.push_back(SummaryChip{.label = "Smallest: " + RowLabel(smallest),
                                               .value = unit.Short(FirstFigure(smallest), region),
                                               .tone = "neutral"});
  }
}

}  // namespace

// Turns rows of two keys into a grid in two passes: the first collects the categories and series
// in order of first appearance, the second places the figures. Rows (2023, North, 5), (2023, West,
// 3) and (2024, North, 7) give categories 2023 and 2024, North as 5 and 7, and West as 3 and null.
TwoWayChart TwoWay(const std::vector<PivotRow>& rows) {
  TwoWayChart out;
  std::unordered_map<std::string, size_t> category_at;
  std::unordered_map<std::string, size_t> series_at;
  for (const PivotRow& row : rows) {
    if (row.labels.size() < 2) continue;
    // The size is read before the push, so it is the index the new label is about to take. For a
    // label already seen, try_emplace changes nothing and the first index stands.
    if (category_at.try_emplace(row.labels[0], out.categories.size()).second) {
      out.categories.push_back(row.labels[0]);
    }
    if (series_at.try_emplace(row.labels[1], out.series.size()).second) {
      out.series.push_back(Series{.name = row.labels[1], .values = {}});
    }
  }
  // This has to wait until all categories are known. Each series gets one slot per category, and
  // null stays where no row had that pair.
  for (Series& series : out.series) series.values.assign(out.categories.size(), std::nullopt);
  for (const PivotRow& row : rows) {
    // The same rows are skipped as in the first pass, so both lookups below find labels already
    // stored and add none. If two rows share a pair, the later one's figure stays.
    if (row.labels.size() < 2) continue;
    out.series[series_at[row.labels[1]]].values[category_at[row.labels[0]]] =
        row.cur.empty() ? std::nullopt : row.cur.front();
  }
  return out;
}

// `others` holds the figures of what the ranking left out. The texts and chips are written from
// `rows` alone, so "Others" is never named as the leader or the smallest and takes no part in the
// share; it joins only the chart, the table and the totals.
void ShapeRanking(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows,
                  const std::optional<Figures>& others) {
  const Choices& choices = in.choices;
  const Measure& measure = choices.measures.front();
  RankingTexts(shaped, in, rows);
  RankingChips(shaped, in, rows);

  Chart chart;
  chart.type = "bars";
  chart.title =
      StrCat(measure.name, " by ",
             Lower(ChatOf(&in.table, in.query.keys.empty() ? "" : in.query.keys.front().column)));
  chart.unit = FirstUnit(shaped);
  // The first category comes from the top row, so index 0 marks the leader.
  chart.highlight = 0;
  if (in.query.keys.size() == 2) {
    chart.type = "grouped_bars";
    TwoWayChart two_way = TwoWay(rows);
    chart.categories = std::move(two_way.categories);
    chart.series = std::move(two_way.series);
  } else {
    for (const PivotRow& row : rows) chart.categories.push_back(RowLabel(row));
    chart.series.push_back(FirstSeries(measure.name, rows));
  }
  shaped.table = BaseTable(choices, in.query, rows, shaped.units, in.table);

  // A copy, so that "Others" can count towards the totals while `rows` stays the ranking itself.
  std::vector<PivotRow> totalled = rows;
  // One key means a single series, where one more category and one more value stay in step.
  // Grouped bars would need a figure for each series, which `others` does not have.
  if (others && in.query.keys.size() == 1) {
    chart.categories.push_back("Others");
    chart.series.front().values.push_back(others->empty() ? std::nullopt : others->front());
    chart.others = true;
    // One cell for the key, then one for each measure, in the order of the table's own rows. A
    // missing figure is written as null, not as 0.
    std::vector<nlohmann::json> cells = {"Others"};
    for (const std::optional<double>& figure : *others) {
      cells.push_back(figure ? nlohmann::json(Round(6, *figure)) : nlohmann::json(nullptr));
    }
    shaped.table.rows.push_back(std::move(cells));
    shaped.table.others = true;
    PivotRow others_row;
    others_row.labels = {"Others"};
    others_row.cur = *others;
    totalled.push_back(std::move(others_row));
  }
  shaped.chart = std::move(chart);
  // Runs last, once the "Others" row is in both the table and `totalled`.
  AddTotals(shaped.table, choices, totalled, false);
}

// The rows must arrive in time order, as the first and last are taken as the start and end of the
// trend. At least one row, one key and one measure are needed, and the first key is the time axis.
void ShapeTrend(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  const Measure& measure = choices.measures.front();
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;
  const Key& first_key = in.query.keys.front();
  std::string grain_words = Lower(ChatOf(&in.table, first_key.column));
  // A key with a grain is named by the grain instead of its column. Financial years and quarters
  // get their own words, so that a quarter is not taken for one of the calendar year.
  if (first_key.grain == "fy") {
    grain_words = "financial year";
  } else if (first_key.grain == "quarter") {
    grain_words = "quarter (financial year)";
  } else if (!first_key.grain.empty()) {
    grain_words = first_key.grain;
  }

  Chart chart;
  chart.type = "line";
  chart.title = StrCat(measure.name, " by ", grain_words);
  chart.unit = unit;
  chart.highlight = -1;

  // With a second key, each of its values becomes a line of its own. No peak or change is named
  // then, since the lines may each have a different one.
  if (in.query.keys.size() >= 2) {
    TwoWayChart two_way = TwoWay(rows);
    shaped.headline = absl::StrFormat("%s by %s%s, for %d %s.", measure.name, grain_words,
                                      InPeriod(choices), two_way.series.size(),
                                      Lower(ChatOf(&in.table, in.query.keys[1].column)) + "s");
    // Moved only after the headline has read the number of series.
    chart.categories = std::move(two_way.categories);
    chart.series = std::move(two_way.series);
  } else {
    // Both searches start at row 0 and move only on a strictly larger or smaller figure, so of
    // equal peaks or lows the earliest is named.
    size_t peak = 0;
    size_t low = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
      if (FirstFigure(rows[i]) > FirstFigure(rows[peak])) peak = i;
      if (FirstFigure(rows[i]) < FirstFigure(rows[low])) low = i;
    }
    for (const PivotRow& row : rows) chart.categories.push_back(RowLabel(row));
    chart.series.push_back(FirstSeries(measure.name, rows));
    // The categories were added one per row, in order, so the row index of the peak is also its
    // index in the chart.
    chart.highlight = static_cast<int>(peak);
    const auto text_of = [&](const PivotRow& row) { return unit.Short(FirstFigure(row), region); };
    if (rows.size() == 1) {
      shaped.headline = absl::StrFormat("%s in %s was %s.", measure.name, RowLabel(rows.front()),
                                        text_of(rows.front()));
    } else {
      const PivotRow& first = rows.front();
      const PivotRow& last = rows.back();
      shaped.headline = absl::StrFormat("%s peaked in %s at %s.", measure.name,
                                        RowLabel(rows[peak]), text_of(rows[peak]));
      shaped.supporting = absl::StrFormat("From %s in %s to %s in %s", text_of(first),
                                          RowLabel(first), text_of(last), RowLabel(last));
      std::string change;
      // A start of 0 allows no percentage. `change` then stays empty, which leaves out both the
      // bracket here and the "First to last" chip below.
      if (FirstFigure(first) != 0) {
        // From 500 to 640 this is 100 * 140 / 500 = 28. Dividing by the absolute value keeps the
        // sign true to the direction when the start is negative: from -50 to -25 gives 50, a rise,
        // where dividing by -50 would show a fall.
        change =
            Pct(100 * (FirstFigure(last) - FirstFigure(first)) / std::fabs(FirstFigure(first)));
        StrAppend(&shaped.supporting, " (", change, ")");
      }
      // The full stop waits until here because the bracket with the change may or may not have
      // been added.
      shaped.supporting += ".";
      shaped.summary_chips.push_back(SummaryChip{
          .label = "Highest: " + RowLabel(rows[peak]), .value = text_of(rows[peak]), .tone = "up"});
      shaped.summary_chips.push_back(SummaryChip{
          .label = "Lowest: " + RowLabel(rows[low]), .value = text_of(rows[low]), .tone = "down"});
      // The tone compares the two figures themselves, not the text of the change; equal ends count
      // as "up".
      if (!change.empty()) {
        shaped.summary_chips.push_back(
            SummaryChip{.label = "First to last",
                        .value = change,
                        .tone = FirstFigure(first) > FirstFigure(last) ? "down" : "up"});
      }
    }
  }
  shaped.chart = std::move(chart);
  // The table keeps one line per row even when the chart was turned into a grid, and the totals
  // are added to it once it is built.
  shaped.table = BaseTable(choices, in.query, rows, shaped.units, in.table);
  AddTotals(shaped.table, choices, rows, false);
}

}  // namespace ks::answer
