/*
 * Pins how PlotOf() turns an answer's chart into a plot: which kind and direction it gets, when
 * labels, axis and legend appear, how colours are assigned and where long data is cut. Helpers
 * build charts with predictable names and values, so an expected number can be worked out from its
 * position. Limits are tested on both sides where possible, such as 24 and 25 points, and colours
 * are compared with the same palette that was passed in. Separate groups cover category charts,
 * waterfalls and scatter plots.
 */
#include "docs/plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks::docs {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Vals = std::vector<std::optional<double>>;
// Stands for a missing value, so expected rows can be read like the plotted ones.
constexpr std::nullopt_t gap = std::nullopt;

const Palette& Default() {
  // Built once and shared, so the tests compare against its members and stay valid if a shade
  // changes.
  static const Palette palette = Colours({}, "");
  return palette;
}

// A chart of `type` with `n` categories "c0".. and one series per entry of `series_count`.
answer::Chart Categories(std::string type, size_t n, size_t series_count = 1) {
  answer::Chart chart{.type = std::move(type), .title = "T"};
  for (size_t i = 0; i < n; ++i) chart.categories.push_back("c" + std::to_string(i));
  for (size_t s = 0; s < series_count; ++s) {
    answer::Series series{.name = "s" + std::to_string(s)};
    // Values count up from 1 in each series, so category "c6" holds 7. The transposed charts below
    // rely on this to show which value went where.
    for (size_t i = 0; i < n; ++i) series.values.push_back(static_cast<double>(i + 1));
    chart.series.push_back(std::move(series));
  }
  return chart;
}

TEST(DocPlot, NothingToDrawGivesNoPlot) {
  answer::Chart all_gaps = Categories("bars", 3);
  // A value that is not a number counts as missing, so a series of gaps and NaN has nothing to
  // draw.
  all_gaps.series[0].values = {gap, std::numeric_limits<double>::quiet_NaN(), gap};
  const answer::Chart cases[] = {
      Categories("bars", 0),
      Categories("bars", 3, 0),
      all_gaps,
      answer::Chart{.type = "waterfall"},
      answer::Chart{.type = "bubble"},
      answer::Chart{.type = "dots"},
  };
  for (const answer::Chart& chart : cases) {
    EXPECT_EQ(PlotOf(chart, Default()), std::nullopt) << chart.type;
    EXPECT_FALSE(Drawable(&chart)) << chart.type;
  }
  EXPECT_FALSE(Drawable(nullptr));
  // These charts do have categories and values; it is the type alone that makes them not drawable.
  for (const char* type : {"", "table", "tiles"}) {
    const answer::Chart chart = Categories(type, 3);
    EXPECT_FALSE(Drawable(&chart)) << type;
  }
  const answer::Chart bars = Categories("bars", 3);
  EXPECT_TRUE(Drawable(&bars));
}

TEST(DocPlot, LongCategoriesTurnBarsHorizontal) {
  answer::Chart thirteen = Categories("bars", 6);
  // One label of 13 characters is enough to turn the bars, even with 6 categories; 12 characters
  // are not.
  thirteen.categories[2] = "Thirteen char";
  answer::Chart twelve = Categories("bars", 6);
  twelve.categories[2] = "Twelve chars";
  answer::Chart twelve_runes = Categories("bars", 6);
  // Twelve characters but 36 bytes in UTF-8: the length is counted in characters, or this chart
  // would turn as well.
  twelve_runes.categories[2] = "₹₹₹₹₹₹₹₹₹₹₹₹";
  const std::pair<answer::Chart, std::string> cases[] = {
      {Categories("bars", 7), "bar"},
      {thirteen, "bar"},
      {twelve, "col"},
      {twelve_runes, "col"},
      {Categories("bars", 6), "col"},
      {Categories("other", 7), "bar"},
      {Categories("histogram", 9), "col"},
  };
  for (const auto& [chart, dir] : cases) {
    const std::optional<Plot> plot = PlotOf(chart, Default());
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->kind, "bar");
    EXPECT_EQ(plot->dir, dir) << chart.categories[2];
  }
}

TEST(DocPlot, LabelsUpToTwentyFourPointsHideTheValueAxis) {
  struct Case {
    answer::Chart chart;
    bool labels;
    bool val_axis;
  };
  // The limit for bars counts points across all series: 12 categories in 2 series make 24 and keep
  // their labels, 13 make 26 and lose them. Lines stop at 6 and pies at 12, and both keep val_axis
  // set either way. Two line series of 3 get no labels although they too have 6 points.
  const Case cases[] = {
      {Categories("bars", 24), true, false},    {Categories("bars", 25), false, true},
      {Categories("bars", 12, 2), true, false}, {Categories("bars", 13, 2), false, true},
      {Categories("line", 6), true, true},      {Categories("line", 7), false, true},
      {Categories("line", 3, 2), false, true},  {Categories("pie", 12), true, true},
      {Categories("pie", 13), false, true},     {Categories("radar", 3), false, true},
      {Categories("other", 3), false, true},    {Categories("histogram", 20), true, false},
  };
  for (const Case& c : cases) {
    const std::optional<Plot> plot = PlotOf(c.chart, Default());
    ASSERT_TRUE(plot);
    const std::string what = c.chart.type + " " + std::to_string(c.chart.categories.size());
    EXPECT_EQ(plot->labels, c.labels) << what;
    EXPECT_EQ(plot->val_axis, c.val_axis) << what;
    for (const PlotSeries& s : plot->series) EXPECT_EQ(s.labels, c.labels) << what;
  }
}

TEST(DocPlot, HighlightAndOthersColourBars) {
  const std::string rest = Default().rest;
  struct Case {
    int highlight;
    std::vector<std::string> colours;
  };
  // An empty string means the bar takes its series' colour, so highlighting greys the others and
  // leaves the chosen bar alone. Index 5 is one past the last of 5 bars; like -1 it highlights
  // nothing, and the list stays empty.
  const Case cases[] = {
      {2, {rest, rest, "", rest, rest}},
      {-1, {}},
      {5, {}},
  };
  for (const Case& c : cases) {
    answer::Chart chart = Categories("bars", 5);
    chart.highlight = c.highlight;
    const std::optional<Plot> plot = PlotOf(chart, Default());
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->series[0].colours, c.colours) << c.highlight;
    EXPECT_EQ(plot->series[0].colour, Default().series[0]);
  }
  answer::Chart others = Categories("bars", 4);
  others.others = true;
  // The last category is the one that gathers the others, so it alone gets the muted colour.
  EXPECT_THAT(PlotOf(others, Default())->series[0].colours, ElementsAre("", "", "", rest));
}

TEST(DocPlot, TwoHundredCategoriesKeptWithANote) {
  answer::Chart chart = Categories("bars", 250);
  chart.others = true;
  const std::optional<Plot> plot = PlotOf(chart, Default());
  ASSERT_TRUE(plot);
  EXPECT_EQ(plot->cats.size(), 200u);
  EXPECT_EQ(plot->series[0].vals.size(), 200u);
  EXPECT_EQ(plot->note, "The first 200 of 250 categories are shown.");
  // The gathered category was number 250 and has been cut off, so the flag is cleared. Otherwise
  // the 200th bar, an ordinary one, would be muted.
  EXPECT_FALSE(plot->others);
  EXPECT_TRUE(plot->series[0].colours.empty());
}

TEST(DocPlot, BlankLabelsGapsAndNames) {
  answer::Chart chart = Categories("bars", 5, 2);
  chart.categories[0] = "   ";
  chart.categories[1] = " North ";
  // Three values for five categories: the missing two are filled with gaps, so each series stays
  // as long as the category list.
  chart.series[0].values = {1, 2, 3};
  chart.series[1].name = "";
  chart.series[1].values[1] = std::numeric_limits<double>::infinity();
  const std::optional<Plot> plot = PlotOf(chart, Default());
  ASSERT_TRUE(plot);
  EXPECT_EQ(plot->cats[0], "(blank)");
  // Blanks are looked at only to decide whether a label is empty; a label with text keeps its
  // outer spaces.
  EXPECT_EQ(plot->cats[1], " North ");
  EXPECT_EQ(plot->series[0].vals, (Vals{1, 2, 3, gap, gap}));
  EXPECT_EQ(plot->series[1].name, "Series 2");
  EXPECT_EQ(plot->series[1].vals, (Vals{1, gap, 3, 4, 5}));
  EXPECT_EQ(plot->series[1].colour, Default().series[1]);
  EXPECT_TRUE(plot->legend);
  // Three sections chosen by size give Indian digit groups: 250000 takes the second and shows
  // 2,50,000, 12345678 takes the first and shows 1,23,45,678, and smaller numbers use ordinary
  // thousands.
  EXPECT_EQ(plot->format, "[>=10000000]##\\,##\\,##\\,##0;[>=100000]##\\,##\\,##0;#,##0");
}

TEST(DocPlot, PiesDrawTheFirstSeriesWithCyclingColours) {
  const std::optional<Plot> pie = PlotOf(Categories("pie", 9, 3), Default());
  ASSERT_TRUE(pie);
  EXPECT_EQ(pie->kind, "pie");
  ASSERT_EQ(pie->series.size(), 1u);
  EXPECT_EQ(pie->series[0].name, "s0");
  ASSERT_EQ(pie->series[0].colours.size(), 9u);
  // The ninth slice starts the colours again from the first.
  EXPECT_EQ(pie->series[0].colours[8], pie->series[0].colours[0]);
  EXPECT_EQ(pie->series[0].colours[1], Default().series[1]);
  EXPECT_TRUE(pie->legend);

  answer::Chart donut = Categories("donut", 3);
  donut.others = true;
  const std::optional<Plot> plot = PlotOf(donut, Default());
  EXPECT_EQ(plot->kind, "doughnut");
  // The last slice is muted when it gathers the others, in place of its turn in the cycle.
  EXPECT_EQ(plot->series[0].colours.back(), Default().rest);
}

TEST(DocPlot, ShareBarIsAPieUpToSixCategoriesElseTransposedBars) {
  const std::optional<Plot> six = PlotOf(Categories("share_bar", 6), Default());
  ASSERT_TRUE(six);
  EXPECT_EQ(six->kind, "pie");
  EXPECT_TRUE(six->labels);

  const std::optional<Plot> seven = PlotOf(Categories("share_bar", 7), Default());
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->kind, "bar");
  EXPECT_EQ(seven->dir, "bar");
  EXPECT_EQ(seven->grouping, "percentStacked");
  EXPECT_EQ(seven->cat_head, "Series");
  EXPECT_EQ(seven->gap, 40);
  // Transposed: the chart's one series becomes the category, and its seven categories become
  // series with one value each.
  EXPECT_THAT(seven->cats, ElementsAre("s0"));
  ASSERT_EQ(seven->series.size(), 7u);
  EXPECT_EQ(seven->series[6].name, "c6");
  // The value of "c6", the seventh category, which counted from 1 is 7.
  EXPECT_EQ(seven->series[6].vals, (Vals{7}));
  EXPECT_EQ(seven->series[6].colour, Default().series[6]);
  EXPECT_TRUE(seven->legend);
  EXPECT_FALSE(seven->val_axis);

  // Two series make bars even with 3 categories, since a pie could show only one of them. Each
  // plotted series then collects one category across "s0" and "s1", so the third reads 3 and a
  // gap.
  answer::Chart two = Categories("share_bar", 3, 2);
  two.series[1].values[2] = gap;
  two.title = "Mix";
  const std::optional<Plot> plot = PlotOf(two, Default());
  EXPECT_THAT(plot->cats, ElementsAre("s0", "s1"));
  EXPECT_EQ(plot->series[2].vals, (Vals{3, gap}));
  EXPECT_EQ(plot->title, "Mix");
  EXPECT_TRUE(plot->series[0].labels);
}

TEST(DocPlot, ChangeBarsDotsAndHistograms) {
  answer::Chart change = Categories("change_bars", 3);
  change.series[0].values = {5, -2, 0};
  const std::optional<Plot> bars = PlotOf(change, Default());
  EXPECT_EQ(bars->series[0].colour, Default().up);
  // Rises use the series' own colour, shown as an empty string, and a fall gets its own. Zero is
  // not a fall.
  EXPECT_THAT(bars->series[0].colours, ElementsAre("", Default().down, ""));

  // "b" has no start value. It keeps its row, with a gap in the first series, so both series stay
  // aligned with the categories.
  answer::Chart dots{.type = "dots", .dots = {{"a", 1, 2}, {"b", gap, 4}}};
  const std::optional<Plot> dot = PlotOf(dots, Default());
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->dir, "bar");
  EXPECT_EQ(dot->gap, 70);
  EXPECT_TRUE(dot->legend);
  EXPECT_EQ(dot->series[0].name, "Start");
  EXPECT_EQ(dot->series[0].colour, Default().prev);
  EXPECT_EQ(dot->series[1].colour, Default().cur);
  EXPECT_EQ(dot->series[0].vals, (Vals{1, gap}));

  answer::Chart histogram{.type = "histogram",
                          .unit = {.kind = "number", .style = "indian"},
                          .bins = {{0, 10, 3}, {10, 20, 4}}};
  const std::optional<Plot> bins = PlotOf(histogram, Default());
  ASSERT_TRUE(bins);
  EXPECT_THAT(bins->cats, ElementsAre("0–10", "10–20"));
  EXPECT_EQ(bins->series[0].name, "Count");
  EXPECT_EQ(bins->cat_head, "Range");
  EXPECT_EQ(bins->gap, 4);
}

answer::Chart Steps(std::vector<answer::Step> steps) {
  return answer::Chart{.type = "waterfall", .title = "Bridge", .steps = std::move(steps)};
}

TEST(DocWaterfall, StacksRisesAndFallsOnAHiddenBase) {
  const std::optional<Plot> plot = PlotOf(Steps({{"Open", 100, "start"},
                                                 {"Sales", 20, "up"},
                                                 {"Costs", 50, "down"},
                                                 {"Close", 70, "end"}}),
                                          Default());
  ASSERT_TRUE(plot);
  EXPECT_EQ(plot->grouping, "stacked");
  EXPECT_EQ(plot->cat_head, "Step");
  ASSERT_EQ(plot->series.size(), 4u);
  EXPECT_EQ(plot->series[0].name, "Base (hidden)");
  EXPECT_TRUE(plot->series[0].hidden);
  // The hidden series lifts each change to where it belongs. Sales rises from 100 to 120, so its
  // base is 100; Costs falls from 120 to 70, so its base is 70, the lower end. Open and Close
  // stand on zero and need none.
  EXPECT_EQ(plot->series[0].vals, (Vals{gap, 100, 70, gap}));
  EXPECT_EQ(plot->series[1].vals, (Vals{100, gap, gap, 70}));
  EXPECT_EQ(plot->series[2].vals, (Vals{gap, 20, gap, gap}));
  EXPECT_EQ(plot->series[3].vals, (Vals{gap, gap, 50, gap}));
  EXPECT_TRUE(plot->series[2].ink);
  EXPECT_TRUE(plot->series[3].ink);
  EXPECT_FALSE(plot->series[1].ink);
  EXPECT_EQ(plot->series[1].colour, Default().total);
  // Falls are stored as positive heights because they are stacked, so the format itself has to
  // print the minus sign.
  EXPECT_EQ(plot->series[3].format,
            "[>=10000000]\"−\"##\\,##\\,##\\,##0;[>=100000]\"−\"##\\,##\\,##0;\"−\"#,##0");
  EXPECT_TRUE(plot->labels);
  EXPECT_FALSE(plot->val_axis);
}

TEST(DocWaterfall, KindDecidesDirectionAndSizeTheHeight) {
  const std::optional<Plot> plot = PlotOf(Steps({{"Open", 10, "start"},
                                                 {"Odd up", -5, "up"},
                                                 {"Odd down", 5, "down"},
                                                 {"Signed", -3, "change"}}),
                                          Default());
  ASSERT_TRUE(plot);
  ASSERT_EQ(plot->series.size(), 4u);
  // "Odd up" has -5 but rises by 5, from 10 to 15; "Odd down" falls back to 10, its base. "Signed"
  // has a kind without a direction, so its sign decides: it falls by 3 to a base of 7.
  EXPECT_EQ(plot->series[0].vals, (Vals{gap, 10, 10, 7}));
  EXPECT_EQ(plot->series[2].vals, (Vals{gap, 5, gap, gap}));
  EXPECT_EQ(plot->series[3].vals, (Vals{gap, gap, 5, 3}));
}

TEST(DocWaterfall, BelowZeroFallsBackToChangeColumns) {
  const Palette& p = Default();
  struct Case {
    std::vector<answer::Step> steps;
    Vals vals;
    std::vector<std::string> colours;
  };
  // In the first two cases the running total reaches 10 - 30 = -20, and in the third it starts at
  // -1; a stack on a hidden base cannot show that. The columns then keep the values as written,
  // and a step's colour follows the sign of its value, so 30 marked "down" is not given the colour
  // of a fall.
  const Case cases[] = {
      {{{"Open", 10, "start"}, {"Loss", -30, "down"}}, {10, -30}, {p.total, p.down}},
      {{{"Open", 10, "start"}, {"Loss", 30, "down"}}, {10, 30}, {p.total, ""}},
      {{{"Open", -1, "start"}}, {-1}, {p.total}},
  };
  for (const Case& c : cases) {
    const std::optional<Plot> plot = PlotOf(Steps(c.steps), p);
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->grouping, "clustered");
    EXPECT_EQ(plot->gap, 60);
    EXPECT_TRUE(plot->val_axis);
    ASSERT_EQ(plot->series.size(), 1u);
    EXPECT_EQ(plot->series[0].name, "Change");
    EXPECT_EQ(plot->series[0].colour, p.up);
    EXPECT_EQ(plot->series[0].vals, c.vals);
    EXPECT_EQ(plot->series[0].colours, c.colours);
  }
}

TEST(DocWaterfall, FirstTwoHundredStepsAndLabelsUpToSixteen) {
  std::vector<answer::Step> many(230, answer::Step{"s", 1, "up"});
  const std::optional<Plot> plot = PlotOf(Steps(many), Default());
  ASSERT_TRUE(plot);
  EXPECT_EQ(plot->cats.size(), 200u);
  // Unlike categories and points, steps are cut at 200 without a note.
  EXPECT_EQ(plot->note, "");
  EXPECT_FALSE(plot->labels);
  EXPECT_TRUE(plot->val_axis);
  // Sixteen steps still carry labels; the 200 above do not, and show the value axis instead.
  EXPECT_TRUE(PlotOf(Steps(std::vector<answer::Step>(16, {"s", 1, "up"})), Default())->labels);
}

TEST(DocScatter, PointsSizesGapsAndTheFiveHundredLimit) {
  answer::Chart bubble{.type = "bubble", .title = "B", .x_label = "Price"};
  for (int i = 0; i < 600; ++i) {
    // The point at index 1 is left without a size and the one at index 2 loses its y below. Both
    // keep their place with a gap, so the xs, values, sizes and names still line up by index.
    bubble.points.push_back(answer::Point{"p" + std::to_string(i), static_cast<double>(i), 2.5,
                                          i == 1 ? std::nullopt : std::optional<double>(3)});
  }
  bubble.points[2].y = std::numeric_limits<double>::quiet_NaN();
  const std::optional<Plot> plot = PlotOf(bubble, Default());
  ASSERT_TRUE(plot);
  EXPECT_EQ(plot->kind, "bubble");
  EXPECT_EQ(plot->note, "The first 500 of 600 points are shown.");
  EXPECT_EQ(plot->cat_head, "Price");
  ASSERT_EQ(plot->series.size(), 1u);
  const PlotSeries& s = plot->series[0];
  EXPECT_EQ(s.name, "Y");
  EXPECT_EQ(s.xs.size(), 500u);
  EXPECT_EQ(s.sizes[1], gap);
  EXPECT_EQ(s.sizes[0], 3);
  EXPECT_EQ(s.vals[2], gap);
  EXPECT_EQ(s.names[499], "p499");
  // The same three size ranges as for whole numbers, with one or two decimals: 2.5 stays 2.5 and
  // 1234567.25 shows as 12,34,567.25.
  EXPECT_EQ(plot->format, "[>=10000000]##\\,##\\,##\\,##0.0#;[>=100000]##\\,##\\,##0.0#;#,##0.0#");

  answer::Chart scatter{.type = "scatter",
                        .points = {{"a", 1, 2, 9}},
                        .x_unit = answer::Unit{.kind = "percent"},
                        .y_label = "Sales"};
  const std::optional<Plot> small = PlotOf(scatter, Default());
  EXPECT_EQ(small->cat_head, "X");
  EXPECT_EQ(small->series[0].name, "Sales");
  // The point does carry a size of 9, but a scatter plot leaves sizes out; they belong to bubbles.
  EXPECT_TRUE(small->series[0].sizes.empty());
  // The percent sign is quoted, so 12.5 prints as 12.5%. Unquoted, it would make the format
  // multiply the value by 100.
  EXPECT_EQ(small->x_format, "0.0\"%\"");
  EXPECT_EQ(small->note, "");
}

}  // namespace
}  // namespace ks::docs
