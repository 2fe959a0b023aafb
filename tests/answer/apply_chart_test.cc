/*
 * Checks how an answer already shaped with its usual chart is changed to the kind a user picked.
 * ApplyChart edits the Shaped value in place: it either switches the chart or keeps the type and
 * adds a note with the reason. Pie, radar, bar and line choices work on the categories and series
 * already there, whereas a scatter takes its points from pivot rows or list rows and rewrites the
 * title, headline and chips. PieSlices, Pearson and RelationHeadline, the pieces that can be
 * checked alone, have direct tests as well.
 */
#include "answer/apply_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ks::answer {
namespace {

// Default region facts, shared by the calls below and not changed by them.
const RegionFacts kRegion;

Unit Number() { return Unit{.kind = "number", .style = "indian", .decimals = 0}; }

// Builds an answer with status "ok" and one series for each inner list. It gets three units
// whatever the number of series, enough for the one or two figures the tests use.
Shaped WithChart(std::string type, std::vector<std::string> categories,
                 std::vector<std::vector<std::optional<double>>> series, bool others = false) {
  Shaped shaped;
  shaped.status = "ok";
  Chart chart;
  chart.type = std::move(type);
  chart.categories = std::move(categories);
  for (auto& values : series) chart.series.push_back({.name = "S", .values = std::move(values)});
  chart.others = others;
  shaped.chart = chart;
  shaped.units = {Number(), Number(), Number()};
  return shaped;
}

// Passes no pivot or list rows, so the outcome rests on the chart inside shaped. Tests of scatter,
// which needs rows, call ApplyChart themselves. The answer is taken by value, so the caller's copy
// stays as it was.
Shaped Apply(Shaped shaped, std::string chart, std::string output = "ranking") {
  Choices choices{.groupings = {{.column = "customer"}},
                  .output = std::move(output),
                  .chart = std::move(chart)};
  ApplyChart(shaped, choices, {.shape = "plain", .keys = 1}, {}, {}, nullptr, kRegion);
  return shaped;
}

TEST(PieSlices, SevenAndOthers) {
  std::vector<std::string> labels;
  std::vector<std::optional<double>> values;
  for (int i = 1; i <= 12; ++i) {
    labels.push_back("p" + std::to_string(i));
    values.push_back(i);
  }
  const std::optional<Slices> twelve = PieSlices(labels, values);
  ASSERT_TRUE(twelve.has_value());
  // Slices are sorted by size, largest first. The seven largest, p12 down to p6, keep their names,
  // and p5 to p1 are added up as Others: 15.
  EXPECT_EQ(twelve->labels,
            (std::vector<std::string>{"p12", "p11", "p10", "p9", "p8", "p7", "p6", "Others"}));
  EXPECT_EQ(twelve->values.back(), 1 + 2 + 3 + 4 + 5);
  labels.resize(8);
  values.resize(8);
  EXPECT_EQ(PieSlices(labels, values)->labels.size(), 8u);
  // A part below zero has no place in a whole, so the entire pie is refused. The same goes for
  // values that add up to zero, which leave nothing to divide.
  values[3] = -1;
  EXPECT_FALSE(PieSlices(labels, values).has_value());
  EXPECT_FALSE(PieSlices({"a", "b"}, {0.0, 0.0}).has_value());
  // An "Others" category joins the rest; missing values are skipped.
  const std::optional<Slices> with_rest = PieSlices({"a", "Others", "b"}, {2.0, 3.0, std::nullopt});
  // b has no value and gets no slice. Others stays last although its 3 is larger than a's 2, so it
  // does not take part in the sorting.
  EXPECT_EQ(with_rest->labels, (std::vector<std::string>{"a", "Others"}));
}

// A refusal keeps the chart type and adds one note with the reason and often an example. Choosing
// the kind already shown, or a table, changes nothing and adds no note. Asking for bars with two
// series gives grouped_bars, so the resulting type can differ from the word chosen.
TEST(ApplyChart, KindsAndRefusals) {
  const std::string keeps = " This answer keeps its usual chart.";
  const struct {
    std::string name;
    Shaped shaped;
    std::string chosen;
    std::string want_type;
    std::string want_note;  // "" for none
  } cases[] = {
      {"pie of bars", WithChart("bars", {"a", "b"}, {{3.0, 1.0}}), "pie", "pie", ""},
      {"pie with a negative part", WithChart("bars", {"a", "b"}, {{3.0, -1.0}}), "donut", "bars",
       "Doughnut chart: it needs parts that are all positive." + keeps},
      {"pie of a line", WithChart("line", {"a", "b"}, {{3.0, 1.0}}), "pie", "line",
       "Pie chart: it needs one figure split into parts, for example \"share of sales by "
       "region\"." +
           keeps},
      {"radar of 2", WithChart("bars", {"a", "b"}, {{1.0, 2.0}}), "radar", "bars",
       "Spider (radar) chart: it needs 3 to 16 items (for example \"sales by region\"), with at "
       "most 6 figures or groups." +
           keeps},
      {"radar below zero",
       WithChart("bars", {"a", "b", "c", "d", "e"}, {{1.0, 2.0, -3.0, 4.0, 5.0}}), "radar", "bars",
       "Spider (radar) chart: it cannot show values below zero." + keeps},
      {"radar of 3", WithChart("grouped_bars", {"a", "b", "c"}, {{1.0, 2.0, 3.0}, {1.0, 1.0, 1.0}}),
       "radar", "radar", ""},
      {"bars of a line", WithChart("line", {"a", "b"}, {{1.0, 2.0}, {1.0, 2.0}}), "bars",
       "grouped_bars", ""},
      {"bars of tiles", WithChart("tiles", {}, {}), "bars", "tiles",
       "Bar chart: it needs figures for several items or dates." + keeps},
      {"histogram asked later", WithChart("bars", {"a"}, {{1.0}}), "histogram", "bars",
       "Histogram: it shows how one figure is spread; ask for example \"histogram of order value "
       "per customer\"." +
           keeps},
      {"same kind", WithChart("bars", {"a"}, {{1.0}}), "bars", "bars", ""},
      {"table chosen", WithChart("bars", {"a"}, {{1.0}}), "table", "bars", ""},
  };
  for (const auto& c : cases) {
    const Shaped got = Apply(c.shaped, c.chosen);
    EXPECT_EQ(got.chart->type, c.want_type) << c.name;
    // Compares the full list of notes, so a surplus note fails the case just as a missing one
    // does.
    EXPECT_EQ(got.notes, c.want_note.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.want_note})
        << c.name;
  }
  // An answer without data is left alone: it gets no refusal note even though a chart was chosen.
  Shaped no_data = WithChart("bars", {"a"}, {{1.0}});
  no_data.status = "no_data";
  EXPECT_TRUE(Apply(no_data, "pie").notes.empty());
}

// Others is not a point on a line, so it is taken out before the points are counted. From a and
// Others one point is left, too few for a line, and the bars that remain have lost Others as well.
TEST(ApplyChart, LineDropsOthersEvenWhenRefused) {
  const Shaped got = Apply(WithChart("bars", {"a", "Others"}, {{1.0, 5.0}}, true), "line");
  EXPECT_EQ(got.chart->type, "bars");
  EXPECT_FALSE(got.chart->others);
  EXPECT_EQ(got.chart->categories, std::vector<std::string>{"a"});
  EXPECT_EQ(got.notes, std::vector<std::string>{
                           "Line chart: it needs at least two points. This answer keeps its "
                           "usual chart."});
}

// Row i has x = i and y = slope * i, plus 40 for odd i and minus 40 for even i. With slope 1, row
// 3 is labelled c3 and holds 3 and 43.
std::vector<PivotRow> Rows(size_t count, double slope) {
  std::vector<PivotRow> rows;
  for (size_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(i);
    // A wobble keeps the relation from being perfect.
    rows.push_back(
        {.labels = {"c" + std::to_string(i)}, .cur = {x, slope * x + ((i % 2) ? 40.0 : -40.0)}});
  }
  return rows;
}

TEST(ApplyChart, ScatterOfKeyedRows) {
  Shaped shaped = WithChart("bars", {"a"}, {{1.0}});
  const Choices choices{.measures = {{.name = "Sales"}, {.name = "Discount"}},
                        .groupings = {{.column = "customer"}},
                        .output = "ranking",
                        .chart = "scatter"};
  // 1500 rows go in and 1000 points come out. The chip and the supporting line count the points
  // drawn, and the note tells the reader where the rest are.
  ApplyChart(shaped, choices, {.shape = "plain", .keys = 1}, Rows(1500, 1), {}, nullptr, kRegion);
  EXPECT_EQ(shaped.chart->type, "scatter");
  EXPECT_EQ(shaped.chart->points.size(), 1000u);
  EXPECT_EQ(shaped.chart->points[3].label, "c3");
  EXPECT_EQ(shaped.notes,
            std::vector<std::string>{"The first 1000 points are drawn; the table has them all."});
  EXPECT_EQ(shaped.summary_chips[0].label, "Points");
  EXPECT_EQ(shaped.summary_chips[0].value, "1,000");
  EXPECT_EQ(shaped.chart->title, "Discount against sales");
  EXPECT_EQ(shaped.supporting, "Each point is one of 1,000 customers: sales across, discount up.");
  // The wobble of 40 is small beside x values that run up to 999, so the relation still counts as
  // strong.
  EXPECT_EQ(shaped.headline, "Discount rises with sales, strongly, across customers.");
}

TEST(ApplyChart, ScatterOfListRowsAndTooFewPoints) {
  VTable table;
  table.AddColumn(VColumn{.name = "price", .kind = "number", .chat = "price"});
  table.AddColumn(VColumn{.name = "qty", .kind = "number", .chat = "qty"});
  Shaped shaped;
  shaped.status = "ok";
  shaped.chart = Chart{};
  shaped.chart->type = "table";
  const Choices list{.columns = {"price", "qty"}, .output = "list", .chart = "scatter"};
  // A list has no keys, so the two axes are found through the table's number columns. The row with
  // "x" is skipped, while the text "4" is read as a number, leaving two points from three rows.
  ApplyChart(shaped, list, {}, {}, {{1, 2}, {"x", 3}, {2, "4"}}, &table, kRegion);
  ASSERT_EQ(shaped.chart->type, "scatter");
  ASSERT_EQ(shaped.chart->points.size(), 2u);
  // Index 1 is the third row, since the second was skipped. The labels are empty because list rows
  // carry no key to name them.
  EXPECT_EQ(shaped.chart->points[1].y, 4);
  EXPECT_TRUE(shaped.chart->points[0].label.empty());
  // Two points: no correlation, the plain headline and no "Moving together" chip.
  EXPECT_EQ(shaped.headline, "Qty against price across rows.");
  // Two points with different x and y lie on a straight line by nature, so a correlation would say
  // nothing. The one chip left is the count of points.
  EXPECT_EQ(shaped.summary_chips.size(), 1u);
}

// The sign picks "rises" or "falls" and the size picks the strength: 0.3 is weak, -0.5 is
// somewhat, and 0.15 is too small to name a direction. Inside the sentence "Sales" becomes
// "sales", but "GST paid" keeps its capitals.
TEST(ApplyChart, RelationWords) {
  EXPECT_EQ(RelationHeadline("Sales", "discount", "customers", -0.5),
            "Discount falls as sales rises, somewhat, across customers.");
  EXPECT_EQ(RelationHeadline("Sales", "discount", "customers", 0.15),
            "Discount and sales hardly move together across customers.");
  EXPECT_EQ(RelationHeadline("GST paid", "Refunds", "rows", 0.3),
            "Refunds rises with GST paid, weakly, across rows.");
  // x is the same in all three points. With no spread the formula would divide by zero, so there
  // is no result.
  EXPECT_FALSE(Pearson({{.x = 1, .y = 1}, {.x = 1, .y = 2}, {.x = 1, .y = 3}}).has_value());
  const std::optional<double> r = Pearson({{.x = 1, .y = 3}, {.x = 2, .y = 2}, {.x = 3, .y = 1}});
  ASSERT_TRUE(r.has_value());
  EXPECT_NEAR(*r, -1, 1e-12);
}

TEST(ApplyChart, FallingRelationChip) {
  // Points that fall together at r of about -0.67.
  Shaped shaped = WithChart("bars", {"a"}, {{1.0}});
  const Choices choices{.measures = {{.name = "Sales"}, {.name = "Discount"}},
                        .groupings = {{.column = "customer"}},
                        .chart = "scatter"};
  // The means are 2.5 and 1.75. The products of the deviations add up to -2.5 and the squares to 5
  // and 2.75, so r = -2.5 / sqrt(13.75), about -0.67.
  std::vector<PivotRow> rows = {{.labels = {"a"}, .cur = {1.0, 2.0}},
                                {.labels = {"b"}, .cur = {2.0, 3.0}},
                                {.labels = {"c"}, .cur = {3.0, 1.0}},
                                {.labels = {"d"}, .cur = {4.0, 1.0}}};
  // Confirms that four points are enough for a correlation, so a missing chip below would point to
  // ApplyChart and not to the data.
  ASSERT_TRUE(Pearson({{.x = 1, .y = 2}, {.x = 2, .y = 3}, {.x = 3, .y = 1}, {.x = 4, .y = 1}})
                  .has_value());
  ApplyChart(shaped, choices, {.shape = "plain", .keys = 1}, rows, {}, nullptr, kRegion);
  // The count of points comes first, and the relation chip is added because r exists. The chip and
  // the headline use the same strength word, "somewhat".
  ASSERT_EQ(shaped.summary_chips.size(), 2u);
  EXPECT_EQ(shaped.summary_chips[1].label, "Moving together");
  EXPECT_EQ(shaped.summary_chips[1].value, "somewhat: one rises, the other falls");
  EXPECT_EQ(shaped.headline, "Discount falls as sales rises, somewhat, across customers.");
}

}  // namespace
}  // namespace ks::answer
