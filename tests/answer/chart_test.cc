/*
 * Checks how chart words in a question become a chart name, how the other choices are bent to suit
 * that chart, and how a finished chart is written as JSON. ReadChartWords finds the word, FitChart
 * then edits a Choices in place and returns an empty string or a refusal, and NextFigure looks for
 * a further measure when a chart needs one. The FitChart tests share the table built by Customers,
 * whose column order and roles decide which measure is added.
 */
#include "answer/chart.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ks::answer {
namespace {

// The codes stand before the real figures, and discount, the one column with the measure role,
// comes last. A search that simply took the first number column would therefore land on pin_code
// and be noticed.
VTable Customers() {
  VTable table;
  table.ref = table.name = "orders";
  const struct {
    const char* name;
    const char* kind;
    const char* role;
  } columns[] = {{"customer", "text", ""},         {"pin_code", "number", ""},
                 {"order no", "number", ""},       {"id", "number", ""},
                 {"sales", "number", ""},          {"qty", "number", ""},
                 {"discount", "number", "measure"}};
  for (const auto& c : columns) {
    table.AddColumn(VColumn{.name = c.name, .kind = c.kind, .role = c.role});
  }
  return table;
}

Measure SumOf(std::string column) { return Measure{.column = std::move(column), .agg = "sum"}; }

TEST(ReadChartWords, EarliestFreeWordWins) {
  const struct {
    std::string question;
    std::string want;
  } cases[] = {
      {"sales as a pie chart by region", "pie"},
      {"a bar chart of sales or else a line chart", "bars"},
      {"doughnut of sales", "donut"},
      {"Doughnut of sales", "donut"},
      {"spider web chart of scores", "radar"},
      {"relationship between price and volume", "scatter"},
      {"spread of order value", "histogram"},
      {"show it as a table", "table"},
      {"sales by region", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<size_t, size_t>> claimed;
    // The first callback says whether a stretch of the question is still free, the second records
    // the stretch taken. Here everything is free, so position alone decides: "bar chart" beats the
    // later "line chart".
    const std::string got = ReadChartWords(
        c.question, [](size_t, size_t) { return true; },
        [&](size_t a, size_t b) { claimed.emplace_back(a, b); });
    EXPECT_EQ(got, c.want) << c.question;
  }
}

TEST(ReadChartWords, ClaimedSpanIsSkipped) {
  const std::string question = "pie chart and bar chart";
  std::vector<std::pair<size_t, size_t>> claimed;
  const std::string got = ReadChartWords(
      question, [](size_t start, size_t) { return start != 0; },
      [&](size_t a, size_t b) { claimed.emplace_back(a, b); });
  EXPECT_EQ(got, "bars");
  EXPECT_EQ(claimed, (std::vector<std::pair<size_t, size_t>>{{14, 23}}));
}

TEST(FitChart, Refusals) {
  const VTable table = Customers();
  Choices choices{.chart = " gauge "};
  EXPECT_EQ(FitChart(choices, table),
            "unknown chart \"gauge\" (use one of bars, line, pie, donut, radar, histogram, "
            "scatter, bubble, table)");
  // The name is trimmed in place even when it is then refused.
  EXPECT_EQ(choices.chart, "gauge");
}

TEST(FitChart, Reshapes) {
  const VTable table = Customers();
  {  // doughnut written loosely
    Choices c{.chart = " Doughnut "};
    EXPECT_EQ(FitChart(c, table), "");
    EXPECT_EQ(c.chart, "donut");
    // The test sets no origin, so a chart given without one is recorded as the user's.
    EXPECT_EQ(c.chart_from, "user");
  }
  {  // blank chart: the bin goes unless the output is a distribution
    Choices c{.output = "ranking", .chart = "  ", .bin = Bin{.width = 2}};
    EXPECT_EQ(FitChart(c, table), "");
    EXPECT_FALSE(c.bin.has_value());
    Choices d{.output = "distribution", .bin = Bin{.width = 2}};
    EXPECT_EQ(FitChart(d, table), "");
    EXPECT_TRUE(d.bin.has_value());
  }
  {  // distribution asked as line loses output and bin; as table keeps them
    Choices line{
        .output = "distribution", .output_from = "user", .chart = "line", .bin = Bin{.width = 2}};
    EXPECT_EQ(FitChart(line, table), "");
    // An output marked as the user's is cleared too, since a line cannot show a distribution.
    EXPECT_EQ(line.output, "");
    EXPECT_FALSE(line.bin.has_value());
    Choices tab{.output = "distribution", .chart = "table", .bin = Bin{.width = 2}};
    EXPECT_EQ(FitChart(tab, table), "");
    EXPECT_EQ(tab.output, "distribution");
    EXPECT_TRUE(tab.bin.has_value());
  }
  {  // scatter over two plain number columns becomes a list of them
    // Both sums run over plain columns, so each row can be one point. The list replaces the
    // measures and is capped at 1000 rows.
    Choices c{.measures = {SumOf("sales"), SumOf("qty")}, .chart = "scatter"};
    EXPECT_EQ(FitChart(c, table), "");
    EXPECT_EQ(c.output, "list");
    EXPECT_EQ(c.columns, (std::vector<std::string>{"sales", "qty"}));
    EXPECT_TRUE(c.measures.empty());
    ASSERT_TRUE(c.top.has_value());
    EXPECT_EQ(c.top->n, 1000);
    // A published measure is given by its id and names no column here that could be listed, so the
    // measures stay as they are.
    Choices published{.measures = {SumOf("sales"), {.measure_id = 3}}, .chart = "scatter"};
    EXPECT_EQ(FitChart(published, table), "");
    EXPECT_EQ(published.output, "");
    EXPECT_EQ(published.measures.size(), 2u);
  }
  {  // bubble by customer: adds the first free measure column, then the row count
    Choices c{.measures = {SumOf("sales")},
              .groupings = {{.column = "customer"}},
              .compare = Period{},
              .chart = "bubble"};
    EXPECT_EQ(FitChart(c, table), "");
    EXPECT_EQ(c.output, "ranking");
    // The comparison is dropped, leaving one set of figures for the bubbles.
    EXPECT_FALSE(c.compare.has_value());
    ASSERT_EQ(c.measures.size(), 3u);
    EXPECT_EQ(c.measures[1].column, "discount");
    EXPECT_EQ(c.measures[1].agg, "sum");
    // The row count is taken although qty is still free.
    EXPECT_EQ(c.measures[2].name, "Rows");
    EXPECT_EQ(c.measures[2].column, "*");
  }
  {  // with the measure column taken, the next plain number column that is no code
    Choices scatter{
        .measures = {SumOf("discount")}, .groupings = {{.column = "customer"}}, .chart = "scatter"};
    EXPECT_EQ(FitChart(scatter, table), "");
    EXPECT_EQ(scatter.measures[1].column, "sales");
  }
  {  // pie: a comparison leaves everything; a grouping without output makes a share
    Choices compare{.groupings = {{.column = "customer"}}, .compare = Period{}, .chart = "pie"};
    EXPECT_EQ(FitChart(compare, table), "");
    EXPECT_EQ(compare.output, "");
    Choices share{.groupings = {{.column = "customer"}}, .chart = "pie"};
    EXPECT_EQ(FitChart(share, table), "");
    EXPECT_EQ(share.output, "share");
    // An output that is already set is kept; share is filled in when there was none.
    Choices trend{.groupings = {{.column = "customer"}}, .output = "trend", .chart = "pie"};
    EXPECT_EQ(FitChart(trend, table), "");
    EXPECT_EQ(trend.output, "trend");
  }
  {  // histogram keeps one figure and the first grouping without a grain
    // The month grouping comes first but has a grain, so it is passed over in favour of customer.
    // Sort, top and columns belong to other kinds of answer and are cleared.
    Choices c{.measures = {SumOf("sales"), SumOf("qty")},
              .groupings = {{.column = "d", .grain = "month"}, {.column = "customer"}},
              .columns = {"x"},
              .sort = Sort{},
              .top = Top{.n = 3},
              .chart = "histogram"};
    EXPECT_EQ(FitChart(c, table), "");
    EXPECT_EQ(c.output, "distribution");
    EXPECT_EQ(c.measures.size(), 1u);
    ASSERT_EQ(c.groupings.size(), 1u);
    EXPECT_EQ(c.groupings[0].column, "customer");
    EXPECT_FALSE(c.top || c.sort);
    EXPECT_TRUE(c.columns.empty());
  }
}

TEST(NextFigure, SkipsCodesIdsAndChosenColumns) {
  VTable table;
  table.AddColumn(VColumn{.name = "pin_code", .kind = "number"});
  table.AddColumn(VColumn{.name = "order no", .kind = "number"});
  table.AddColumn(VColumn{.name = "id", .kind = "number"});
  table.AddColumn(VColumn{.name = "ref", .kind = "number", .role = "id"});
  table.AddColumn(VColumn{.name = "Sales", .kind = "number"});
  // The chosen "sales" matches the column "Sales" despite the case, which leaves columns ruled out
  // by name or, for ref, by its id role.
  const Choices chosen{.measures = {SumOf("sales")}};
  const Measure got = NextFigure(chosen, table, false);
  EXPECT_EQ(got.column, "*");  // nothing left but codes
  EXPECT_EQ(got.name, "Rows");
  // The row count is already chosen here, so the free figure Sales is returned.
  const Choices counting{.measures = {{.column = "*", .agg = "count"}}};
  EXPECT_EQ(NextFigure(counting, table, true).column, "Sales");
}

TEST(Chart, JsonLeavesOutEmptyKeys) {
  Chart chart;
  chart.type = "pie";
  chart.title = "Sales";
  chart.unit = Unit{.kind = "money", .currency = "INR", .style = "indian", .decimals = 0};
  chart.categories = {"A"};
  chart.series = {{.name = "Sales", .values = {1.5, std::nullopt}}};
  chart.points = {{.x = 1, .y = 2}};
  nlohmann::ordered_json json = chart;
  // A value that is absent becomes null so that the later positions hold, while zero decimals and
  // a highlight of -1 are still written. The exact text can be compared because ordered_json keeps
  // keys in insertion order.
  EXPECT_EQ(json.dump(), R"({"type":"pie","title":"Sales","unit":{"kind":"money","currency":"INR",)"
                         R"("style":"indian","decimals":0},"categories":["A"],)"
                         R"("series":[{"name":"Sales","values":[1.5,null]}],"highlight":-1,)"
                         R"("points":[{"x":1.0,"y":2.0}]})");
}

}  // namespace
}  // namespace ks::answer
