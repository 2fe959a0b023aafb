/*
 * Checks how one value becomes a drawing: large figures, bars, lines, tables, cell texts and axis
 * titles, and the choice DrawValue makes between them. Each drawing gets a fresh page and a box,
 * and the page is read back as texts, rectangles and paths in the order they were drawn. Missing
 * data is treated by case: a figure shows a dash, a chart without usable values draws nothing, and
 * a lone line value becomes a bar.
 */
#include "docs/pdf/draw.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "docs/pdf/text_layout.h"
#include "page_reader.h"

namespace ks::docs::pdf {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing_page::ColourText;
using testing_page::Rects;
using testing_page::Texts;
using testing_page::TextsOnly;
using testing_page::WithChart;

constexpr Box kTileBox{48, 172, 354, 144};

// Values rise by 10 from category to category, so the last is the longest bar. The first can be
// replaced to bring in a negative or missing value; its default of 10 fits the series.
answer::Chart BarChart(size_t categories, std::optional<double> first = 10) {
  answer::Chart chart{.type = "bars"};
  answer::Series series;
  for (size_t i = 0; i < categories; ++i) {
    chart.categories.push_back("C" + std::to_string(i + 1));
    series.values.push_back(i == 0 ? first : std::optional<double>(10.0 * (i + 1)));
  }
  chart.series.push_back(series);
  return chart;
}

// Bars are the filled rectangles, in drawing order, so an index matches a category as long as none
// is left out.
std::vector<testing_page::DrawnRect> Bars(const Page& page) {
  std::vector<testing_page::DrawnRect> bars;
  for (const auto& rect : Rects(page)) {
    if (rect.fill) bars.push_back(rect);
  }
  return bars;
}

TEST(DrawFigures, OneLargeFigureOrUpToFourTiles) {
  const struct {
    const char* name;
    ValueParts value;
    std::vector<std::string> want;
  } cases[] = {
      {"value text",
       {.value = 5, .value_text = "₹5.0 Cr", .period = "FY 2025-26"},
       {"₹5.0 Cr", "FY 2025-26"}},
      {"value without text",
       {.value = 1234, .unit = answer::Unit{.kind = "number", .style = "western"}},
       {answer::Unit{.kind = "number", .style = "western"}.Short(1234, {})}},
      {"nothing", {}, {"\u2014"}},
  };
  // The ready-made text wins over the number, the number is formatted with its unit when there is
  // no text, and with neither a dash is shown. The headline figure is bold and in the accent
  // colour in all three cases.
  for (const auto& c : cases) {
    Page page;
    DrawFigures(page, c.value, kTileBox);
    EXPECT_EQ(TextsOnly(page), c.want) << c.name;
    EXPECT_EQ(Texts(page)[0].colour, ColourText(Accent())) << c.name;
    EXPECT_TRUE(Texts(page)[0].bold);
  }

  answer::Chart tiles{.type = "tiles"};
  // One tile more than fits: L4 and T4 must not appear. An empty delta draws no text at all, so
  // the indexes below shift by one after each tile that has a delta.
  for (int i = 0; i < 5; ++i) {
    tiles.tiles.push_back({.label = "L" + std::to_string(i),
                           .text = "T" + std::to_string(i),
                           .delta = i == 1   ? "+3%"
                                    : i == 2 ? "-2%"
                                             : "",
                           .tone = i == 1 ? "up" : "down"});
  }
  Page page;
  DrawFigures(page, WithChart(tiles), kTileBox);
  EXPECT_THAT(TextsOnly(page),
              ElementsAre("L0", "T0", "L1", "T1", "+3%", "L2", "T2", "-2%", "L3", "T3"));
  const auto texts = Texts(page);
  // The box is split into four equal columns of 88.5, so the second label starts at 136.5.
  EXPECT_DOUBLE_EQ(texts[2].x, 48 + 354 / 4.0);
  EXPECT_EQ(texts[4].colour, ColourText(Accent()));
  // The colour follows the tone field, here "down" for the tile whose delta is -2%.
  EXPECT_EQ(texts[7].colour, ColourText(kNegative));
}

TEST(DrawBars, OthersAndLeftOutCategories) {
  answer::Chart chart = BarChart(12);
  chart.others = true;
  Page page;
  DrawBars(page, WithChart(chart), kTileBox);
  const std::vector<std::string> texts = TextsOnly(page);
  // Eight rows are drawn out of twelve: C1 to C7, then C12, which is kept because it stands for
  // the others. C8 to C11 are the four counted in "and 4 more".
  EXPECT_EQ(
      std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t[0] == 'C'; }),
      8);
  EXPECT_THAT(texts, Contains("C12"));
  EXPECT_THAT(texts, Not(Contains("C8")));
  EXPECT_THAT(texts, Contains("and 4 more"));
  const auto bars = Bars(page);
  ASSERT_EQ(bars.size(), 8u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(bars[i].colour, ColourText(Accent())) << i;
  EXPECT_EQ(bars[7].colour, ColourText(kSoft));
  // The longest value has the longest bar.
  EXPECT_GT(bars[7].w, bars[6].w);
}

TEST(DrawBars, HighlightColoursOneBar) {
  for (int highlight : {-1, 2}) {
    answer::Chart chart = BarChart(4, -5);
    chart.highlight = highlight;
    Page page;
    DrawBars(page, WithChart(chart), kTileBox);
    const auto bars = Bars(page);
    ASSERT_EQ(bars.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      // A highlight of -1 means none, and bars keep their own colours, negative for the -5 and
      // accent for the rest. With a highlight of 2 the third bar alone keeps its colour, and even
      // the negative bar turns soft.
      const bool stressed = highlight < 0 || static_cast<size_t>(highlight) == i;
      const Colour& want = !stressed ? kSoft : i == 0 ? kNegative : Accent();
      EXPECT_EQ(bars[i].colour, ColourText(want)) << highlight << " " << i;
    }
  }
}

TEST(DrawBars, NothingWithoutSeriesOrCategories) {
  // The first chart has no series at all; the second has a series, but no values or categories in
  // it.
  for (answer::Chart chart : {answer::Chart{.type = "bars"}, BarChart(0)}) {
    Page page;
    DrawBars(page, WithChart(chart), kTileBox);
    EXPECT_THAT(page.Content(), IsEmpty());
  }
}

TEST(DrawBars, AxisTitlesTakeRoom) {
  answer::Chart chart = BarChart(3);
  chart.category_label = "Region";
  chart.value_label = "Sales";
  Page page;
  DrawBars(page, WithChart(chart), kTileBox);
  const auto texts = Texts(page);
  // The bars lie flat, so the category title runs up the left side and pushes the labels in by 11,
  // from 48 to 59.
  EXPECT_DOUBLE_EQ(texts[0].x, 48 + 11);  // labels start after the upward title
  ASSERT_GE(texts.size(), 2u);
  // The axis titles are drawn after everything else, the upward one first, so they are read from
  // the end of the list.
  EXPECT_EQ(texts[texts.size() - 2].text, "Region");
  EXPECT_TRUE(texts[texts.size() - 2].upward);
  EXPECT_EQ(texts.back().text, "Sales");
}

TEST(DrawLine, FallsBackAndFlatLines) {
  {  // One value: drawn as bars.
    Page page;
    DrawLine(page, WithChart(BarChart(1)), kTileBox);
    EXPECT_EQ(Bars(page).size(), 1u);
  }
  {  // Every value missing: nothing.
    answer::Chart chart = BarChart(3);
    for (auto& v : chart.series[0].values) v.reset();
    Page page;
    DrawLine(page, WithChart(chart), kTileBox);
    EXPECT_THAT(page.Content(), IsEmpty());
  }
  {  // Equal values lie on the bottom axis; the labels show the value and one more.
    answer::Chart chart = BarChart(3);
    chart.series[0].values = {7.0, std::nullopt, 7.0};
    Page page;
    DrawLine(page, WithChart(chart), kTileBox);
    const auto texts = TextsOnly(page);
    // The equal values would give a range of zero, so the top label is raised to 7 + 1 = 8. Below
    // the axis are the names of the first and last categories only.
    EXPECT_THAT(texts, ElementsAre("8", "7", "C1", "C3"));
    const auto paths = testing_page::Paths(page);
    // The axes come first, then the line itself.
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1].points, 2u);  // the missing value is skipped
    EXPECT_EQ(paths[1].width, "1.6");
    // The line starts at 302 from the top, which the page writes as 595 - 302 = 293.
    EXPECT_THAT(page.Content(), HasSubstr(" 293 m "));  // bottom = 172 + 10 + 120, flipped
  }
}

TEST(DrawTable, ColumnsRowsAndTheRest) {
  answer::AnswerTable table;
  for (int k = 0; k < 7; ++k) table.columns.push_back({.label = "Col" + std::to_string(k)});
  // Rows are shorter than the header: three cells for seven columns. The null cell must still take
  // its place as an empty text.
  for (int r = 0; r < 30; ++r) table.rows.push_back({"row" + std::to_string(r), r, nullptr});
  ValueParts value;
  value.table = table;
  Page page;
  DrawTable(page, value, {48, 172, 354, 144});
  const auto texts = TextsOnly(page);
  EXPECT_THAT(std::vector<std::string>(texts.begin(), texts.begin() + 5),
              ElementsAre("Col0", "Col1", "Col2", "Col3", "Col4"));
  // 10 rows of three cells (a null cell is an empty text; cells past the row's end are not
  // drawn), then the count of the rest.
  EXPECT_EQ(texts.size(), 5u + 10 * 3 + 1);
  EXPECT_EQ(texts[5], "row0");
  EXPECT_EQ(texts[6], "0");
  EXPECT_EQ(texts[7], "");
  EXPECT_EQ(texts.back(), "and 20 more rows");
  // Lines are 13 apart, with the header's baseline at 172 + 9. Ten rows follow it, so the count of
  // the rest is the eleventh line below the header.
  EXPECT_DOUBLE_EQ(Texts(page).back().y, 172 + 9 + 13 * 11);
}

// The column's role or unit decides how a number is written; without either it is printed plainly.
// Percentages keep one decimal and lose a trailing zero, so -0.04 rounds to zero and shows no
// minus sign. Strings come out without quotes, while an array is written as JSON.
TEST(CellText, ByKindAndRole) {
  const answer::Unit western{.kind = "number", .style = "western"};
  const struct {
    nlohmann::json cell;
    answer::TableColumn column;
    std::string want;
  } cases[] = {
      {nullptr, {}, ""},
      {12.345, {.role = "share_pct"}, "12.3%"},
      {-0.04, {.role = "change_pct"}, "0%"},
      {12.5, {}, "12.5"},
      {3, {}, "3"},
      {1234567, {.unit = western}, western.Short(1234567, {})},
      {"North", {}, "North"},
      {true, {}, "true"},
      {false, {}, "false"},
      {nlohmann::json::array({1, 2}), {}, "[1,2]"},
  };
  for (const auto& c : cases) EXPECT_EQ(CellText(c.cell, c.column, {}), c.want) << c.cell.dump();
}

TEST(DrawValue, ChoosesTheDrawing) {
  answer::AnswerTable table{.columns = {{.label = "Name"}}, .rows = {{"x"}}};
  // Adds the same table to a value, so a case can show whether the table or something else was
  // chosen.
  const auto with_table = [&](ValueParts v) {
    v.table = table;
    return v;
  };
  answer::Chart pie_without_series{.type = "pie", .categories = {"a"}};
  answer::Chart line = BarChart(3);
  line.type = "line";
  const struct {
    const char* name;
    std::string kind;
    ValueParts value;
    // The first text drawn identifies the drawing: a dash for figures, a column heading for the
    // table, a category name for bars and the top axis label for a line. A number kind ignores the
    // chart and table it carries. A chart that cannot be drawn gives way to the table, and with no
    // table either the dash appears.
    std::string first_text;
  } cases[] = {
      {"number kind", "number", with_table(WithChart(BarChart(2))), "\u2014"},
      {"table kind", "table", with_table(WithChart(BarChart(2))), "Name"},
      {"chart with series", "chart", with_table(WithChart(BarChart(2))), "C1"},
      {"pie without series falls to the table", "chart", with_table(WithChart(pie_without_series)),
       "Name"},
      {"line", "chart", WithChart(line), Num(30)},
      {"nothing", "chart", {}, "\u2014"},
  };
  for (const auto& c : cases) {
    Page page;
    DrawValue(page, c.kind, c.value, kTileBox);
    ASSERT_FALSE(Texts(page).empty()) << c.name;
    EXPECT_EQ(Texts(page)[0].text, c.first_text) << c.name;
  }
}

TEST(AxisTitles, CentredAndSkippedWhenEmptyOrBackwards) {
  Page page;
  TitleUnder(page, "", 0, 100, 10);
  // A title needs room along its axis, so a span that starts and ends at the same place draws
  // nothing, just like an empty title.
  TitleUnder(page, "Sales", 100, 100, 10);
  TitleLeft(page, "Sales", 0, 50, 50);
  EXPECT_THAT(page.Content(), IsEmpty());
  TitleUnder(page, "Sales", 0, 100, 10);
  TitleLeft(page, "Sales", 20, 0, 100);
  const auto texts = Texts(page);
  ASSERT_EQ(texts.size(), 2u);
  const double width = TextWidth("Sales", false, 7.5);
  EXPECT_NEAR(texts[0].x, 50 - width / 2, 0.01);
  EXPECT_TRUE(texts[1].upward);
  // The upward title's baseline lies 0.95 of the 7.5 text size to the right of the given x, 20 +
  // 7.125 = 27.125. The tolerance allows for coordinates being written with two decimals.
  EXPECT_NEAR(texts[1].x, 20 + 950 * 7.5 / 1000, 0.01);
  // Upward text starts at its lower end, so half of the free length is taken off the bottom of the
  // span to centre it.
  EXPECT_NEAR(texts[1].y, 100 - (100 - width) / 2, 0.01);
}

}  // namespace
}  // namespace ks::docs::pdf
