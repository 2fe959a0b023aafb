/*
 * Checks the chart drawings other than plain bars and lines: pies and donuts, radar, histograms,
 * scatter plots and waterfalls. A test builds a chart in memory, draws it into a box on a fresh
 * page and reads back paths, filled rectangles and texts. These come in drawing order, so an index
 * stands for a particular slice, bar or label. Pies and radars that cannot be drawn sensibly turn
 * into bars, which the tests recognise by their filled rectangles.
 */
#include "docs/pdf/charts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

#include "page_reader.h"

namespace ks::docs::pdf {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing_page::ColourText;
using testing_page::Paths;
using testing_page::Rects;
using testing_page::Texts;
using testing_page::TextsOnly;
using testing_page::WithChart;

// Left, top, width and height. It is the width of a board's first tile, 36 and 378, with 12 taken
// off each side.
constexpr Box kBox{48, 172, 354, 144};
constexpr double kPi = std::numbers::pi;

answer::Chart Categories(std::string type, std::vector<std::optional<double>> values) {
  answer::Chart chart{.type = std::move(type)};
  // The names are made first because the next statement moves values away.
  for (size_t i = 0; i < values.size(); ++i) chart.categories.push_back("K" + std::to_string(i));
  chart.series.push_back({.values = std::move(values)});
  return chart;
}

// Drops stroked rectangles and keeps the drawing order, so the results can be indexed like the
// chart's categories or bins.
std::vector<testing_page::DrawnRect> FilledRects(const Page& page) {
  std::vector<testing_page::DrawnRect> out;
  for (const auto& rect : Rects(page)) {
    if (rect.fill) out.push_back(rect);
  }
  return out;
}

// The counts match the span divided by three degrees, rounded up, plus 2. A full turn gives 120 +
// 2 = 122 and 0.01 radians gives 1 + 2 = 3. An empty span still gives its two end points, and a
// backward span counts like a forward one.
TEST(Arc, PointsNeverMoreThanThreeDegreesApart) {
  const struct {
    double a0, a1;
    size_t points;
  } cases[] = {
      {0, 2 * kPi, 122}, {0, kPi / 2, 32}, {1, 1, 2}, {kPi, 0, 62}, {0, 0.01, 3},
  };
  for (const auto& c : cases) {
    const auto points = Arc(0, 0, 10, c.a0, c.a1);
    ASSERT_EQ(points.size(), c.points) << c.a0 << " " << c.a1;
    EXPECT_NEAR(points.front().x, 10 * std::sin(c.a0), 1e-9);
    // The cosine is negated because page y grows downwards, which puts angle 0 above the centre.
    EXPECT_NEAR(points.front().y, -10 * std::cos(c.a0), 1e-9);
    EXPECT_NEAR(points.back().x, 10 * std::sin(c.a1), 1e-9);
    EXPECT_NEAR(points.back().y, -10 * std::cos(c.a1), 1e-9);
  }
  // Angle 0 points straight up and a quarter turn lies to the right: clockwise on the page.
  const auto quarter = Arc(100, 100, 10, 0, kPi / 2);
  EXPECT_NEAR(quarter.front().y, 90, 1e-9);
  EXPECT_NEAR(quarter.back().x, 110, 1e-9);
}

TEST(DrawPie, SlicesClockwiseAndLegendShares) {
  answer::Chart chart = Categories("pie", {50, 30, 20, -10});
  Page page;
  DrawPie(page, false, WithChart(chart), kBox);
  const auto paths = Paths(page);
  ASSERT_EQ(paths.size(), 3u);  // no slice for the negative value
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(paths[i].fill);
    EXPECT_EQ(paths[i].colour, ColourText(SeriesColour(i)));
  }
  // Half the circle: the centre and 62 arc points.
  EXPECT_EQ(paths[0].points, 63u);
  // Shares are taken of the positive total, 50 + 30 + 20 = 100. The negative value gets no slice
  // but keeps its legend row, as -10%.
  EXPECT_THAT(TextsOnly(page), ElementsAre("50%", "K0", "30%", "K1", "20%", "K2", "-10%", "K3"));
  EXPECT_EQ(FilledRects(page).size(), 4u);  // a legend square for every category
}

TEST(DrawPie, OthersSliceIsSoft) {
  answer::Chart chart = Categories("pie", {1, 1, 1});
  // This flag makes the last category the catch-all one, which takes the soft colour in both slice
  // and legend instead of a series colour.
  chart.others = true;
  Page page;
  DrawPie(page, false, WithChart(chart), kBox);
  EXPECT_EQ(Paths(page)[2].colour, ColourText(kSoft));
  EXPECT_EQ(FilledRects(page)[2].colour, ColourText(kSoft));
}

TEST(DrawPie, NothingPositiveDrawsBars) {
  Page page;
  DrawPie(page, false, WithChart(Categories("pie", {std::nullopt, 0, -4})), kBox);
  EXPECT_THAT(Paths(page), testing::SizeIs(1));  // only the bars' axis
  // Zero and -4 each get a bar; the missing value gets none.
  EXPECT_EQ(FilledRects(page).size(), 2u);       // bars for the two present values
}

// A unit can sit on the chart or on the value around it. When the chart's own unit is a percentage
// there is no centre label. When only the value has one, the total 60 + 40 is written in the
// middle, ahead of the legend.
TEST(DrawPie, DonutCentreLabelUnlessTheChartIsAPercentage) {
  const answer::Unit percent{.kind = "percent", .style = "indian"};
  answer::Chart own_percent = Categories("donut", {60, 40});
  own_percent.unit = percent;
  ValueParts value_percent = WithChart(Categories("donut", {60, 40}));
  value_percent.unit = percent;
  {
    Page page;
    DrawPie(page, true, WithChart(own_percent), kBox);
    EXPECT_THAT(TextsOnly(page), ElementsAre("60%", "K0", "40%", "K1"));
    // The hole is a panel-coloured shape painted over the slices, so it must come after them.
    EXPECT_EQ(Paths(page).back().colour, ColourText(kPanel));
  }
  {
    Page page;
    DrawPie(page, true, value_percent, kBox);
    EXPECT_EQ(TextsOnly(page)[0], percent.Short(100, {}));
  }
}

TEST(DrawPie, ManyCategoriesInAShortBoxGiveThinRows) {
  std::vector<std::optional<double>> values(20, 1.0);
  Page page;
  DrawPie(page, false, WithChart(Categories("pie", values)), {0, 0, 300, 60});
  const auto texts = Texts(page);
  // Each row draws a share and then a name, so texts 0 and 2 belong to neighbouring rows. Twenty
  // rows in a height of 60 leave 3 for each.
  EXPECT_NEAR(texts[2].y - texts[0].y, 3, 1e-9);
}

TEST(DrawRadar, GridSpokesAndThreeSeries) {
  answer::Chart chart = Categories("radar", {1, 2, 3, 4, 5});
  // Makes five series in all. The last one differs from the rest and is among those left out.
  for (int i = 0; i < 4; ++i) chart.series.push_back({.values = {1, 1, 1, 1, i == 3 ? 50.0 : 1.0}});
  Page page;
  DrawRadar(page, WithChart(chart), kBox);
  const auto paths = Paths(page);
  // Two rings, five spokes, then the first three series only.
  ASSERT_EQ(paths.size(), 2u + 5 + 3);
  EXPECT_EQ(paths[0].points, 5u);
  EXPECT_TRUE(paths[0].closed);
  EXPECT_EQ(paths[7].colour, ColourText(SeriesColour(0)));
  EXPECT_EQ(paths[9].width, "1.4");
  EXPECT_EQ(TextsOnly(page), (std::vector<std::string>{"K0", "K1", "K2", "K3", "K4"}));
}

TEST(DrawRadar, TooFewCategoriesOrTooLittleRoomDrawBars) {
  const struct {
    std::vector<std::optional<double>> values;
    Box box;
  } cases[] = {{{1, 2}, kBox}, {{1, 2, 3}, {0, 0, 354, 60}}};
  // Radar needs at least three categories and enough height. The second case has three categories
  // but a box only 60 high. One filled rectangle per value is the sign that bars were drawn.
  for (const auto& c : cases) {
    Page page;
    DrawRadar(page, WithChart(Categories("radar", c.values)), c.box);
    EXPECT_EQ(FilledRects(page).size(), c.values.size());
  }
}

TEST(DrawHistogram, BarsFromTheBaselineAndRangeLabels) {
  answer::Chart chart{.type = "histogram", .highlight = 1};
  chart.bins = {{0, 10, 4}, {10, 20, 8}, {20, 30, 0}};
  Page page;
  DrawHistogram(page, WithChart(chart), kBox);
  const auto bars = FilledRects(page);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[1].colour, ColourText(Accent()));
  EXPECT_EQ(bars[0].colour, "0.55 0.78 0.75");
  // The plot leaves 22 of the box's height free, 6 above the bars and 16 below. The count 8 fills
  // the remaining 122, so the count 4 gets 61, and both stand on the baseline at 172 + 6 + 122 =
  // 300.
  EXPECT_NEAR(bars[1].h, 144 - 22, 0.01);
  EXPECT_NEAR(bars[0].h, (144 - 22) / 2.0, 0.01);
  EXPECT_NEAR(bars[0].y + bars[0].h, 172 + 6 + 122, 0.01);
  EXPECT_THAT(TextsOnly(page), ElementsAre("8", "0", "30"));

  // With every count at zero the scale still runs up to 1, so there is no division by zero and the
  // bar is flat.
  chart.bins = {{0, 1, 0}};
  Page zeros;
  DrawHistogram(zeros, WithChart(chart), kBox);
  EXPECT_EQ(TextsOnly(zeros)[0], "1");
  EXPECT_EQ(FilledRects(zeros)[0].h, 0);
}

TEST(DrawScatter, PointsStayInsideThePlot) {
  answer::Chart chart{.type = "bubble"};
  // One point leaves both axes without a spread of values, yet it must still give a filled circle.
  // The 122 points are those of a full turn in Arc.
  chart.points = {{.x = 5, .y = 5}};
  Page page;
  DrawScatter(page, WithChart(chart), kBox);
  const auto paths = Paths(page);
  ASSERT_EQ(paths.size(), 2u);  // the axes and one circle
  EXPECT_EQ(paths[1].points, 122u);
  EXPECT_TRUE(paths[1].fill);

  Page empty;
  DrawScatter(empty, WithChart(answer::Chart{.type = "scatter"}), kBox);
  EXPECT_THAT(empty.Content(), IsEmpty());
}

TEST(DrawWaterfall, MoreThanTenStepsStillLeadToTheEndTotal) {
  answer::Chart chart{.type = "waterfall"};
  chart.steps.push_back({"Opening", 1000, "start"});
  for (int i = 1; i <= 10; ++i) chart.steps.push_back({"S" + std::to_string(i), 10.0 * i, "up"});
  chart.steps.push_back({"Closing", 1550, "end"});
  ASSERT_EQ(chart.steps.size(), 12u);
  Page page;
  DrawWaterfall(page, WithChart(chart), {0, 0, 700, 200});  // wide enough for whole labels
  const auto bars = FilledRects(page);
  // Opening, S1 to S7, one merged bar and Closing make ten. The merged bar holds S8 to S10, 80 +
  // 90 + 100 = 270, and lifts the level from 1280 to the closing 1550.
  ASSERT_EQ(bars.size(), 10u);
  const auto texts = TextsOnly(page);
  EXPECT_THAT(texts, Contains("Other steps"));
  EXPECT_THAT(texts, Contains("+" + answer::Unit{.kind = "number", .style = "indian"}.Short(
                                        80 + 90 + 100, {})));
  EXPECT_THAT(texts, Not(Contains("S8")));
  // The bar before the last ends where the last (the end total) ends.
  EXPECT_NEAR(bars[8].y, bars[9].y, 0.01);
  EXPECT_EQ(bars[9].colour, ColourText(kInk));
}

TEST(DrawWaterfall, AxisStartsAboveZeroWhenAllIsHigh) {
  answer::Chart chart{.type = "waterfall"};
  chart.steps = {{"Start", 1000, "start"}, {"A", 50, "up"}, {"B", 30, "up"}, {"End", 1080, "end"}};
  Page page;
  DrawWaterfall(page, WithChart(chart), kBox);
  const auto texts = TextsOnly(page);
  const answer::Unit unit{.kind = "number", .style = "indian"};
  // The levels run from 1000 to 1080. The axis starts 48 below the lowest, which is 0.6 of that
  // spread of 80, so 952. The note about it is the last text drawn.
  EXPECT_EQ(texts.back(), "The axis starts at " + unit.Short(952, {}) + " so the changes show.");
  const auto bars = FilledRects(page);
  EXPECT_EQ(bars[1].colour, ColourText(Accent()));
  EXPECT_NEAR(bars[0].y + bars[0].h, bars[3].y + bars[3].h, 0.01);  // both from the base
}

TEST(DrawWaterfall, FallsAndZeroBase) {
  answer::Chart chart{.type = "waterfall"};
  // The fall is stored with its sign, but its label is a minus sign (U+2212) followed by the size
  // alone. The level ends at 100 - 150 = -50, so zero lies within the range and no note about a
  // raised axis appears.
  chart.steps = {{"Start", 100, "start"}, {"Drop", -150, "down"}, {"End", -50, "end"}};
  Page page;
  DrawWaterfall(page, WithChart(chart), kBox);
  const auto texts = TextsOnly(page);
  EXPECT_THAT(
      texts, Contains("\u2212" + answer::Unit{.kind = "number", .style = "indian"}.Short(150, {})));
  EXPECT_THAT(texts.back(), Not(testing::StartsWith("The axis")));
  EXPECT_EQ(FilledRects(page)[1].colour, ColourText(kNegative));
}

}  // namespace
}  // namespace ks::docs::pdf
