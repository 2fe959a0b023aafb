/*
 * Checks a histogram step by step without a database, with query results written by hand. The
 * smallest and largest value give a round bar width; DistributionSql writes a statistics query
 * while the choices have no bin and a counting query once they have one. FitBins runs the first of
 * these and stores the width with a key of what was counted, so that unchanged choices are not
 * fitted twice. ShapeDistribution then turns bin numbers and counts into bars, totals and
 * sentences.
 */
#include "answer/histogram.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "answer/check.h"

namespace ks::answer {
namespace {

using Json = nlohmann::json;

// A fixed day, so that no result depends on the clock.
const Calendar kHistogramCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};

// `quote` always wraps a name and doubles the quotes inside it. `ident` leaves a plain lower-case
// name bare, which is why the expected SQL has customer without quotes and "order value" with
// them.
SqlNames DuckNames(std::string table) {
  auto quote = [](std::string_view name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  // `quote` is captured by copy because the returned SqlNames outlives this function; a reference
  // would dangle.
  auto ident = [quote](std::string_view name) {
    // The test for empty comes first, since name[0] is read at the end.
    const bool plain =
        !name.empty() &&
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string_view::npos &&
        !(name[0] >= '0' && name[0] <= '9');
    return plain ? std::string(name) : quote(name);
  };
  return SqlNames{.quote = quote, .ident = ident, .table = std::move(table)};
}

// The chat names feed the sentences checked below ("Customers", "order value"), and the label
// appears in the message for no data.
VTable Orders() {
  VTable table;
  table.ref = table.name = "orders";
  table.label = "Orders";
  table.AddColumn(VColumn{.name = "customer", .kind = "text", .chat = "customer"});
  table.AddColumn(VColumn{.name = "order value", .kind = "number", .chat = "order value"});
  return table;
}

// A width is about a twelfth of the range, rounded up: 1000 / 12 is 83.3 and gives 100. Bounds 0
// and 5 give 1 and not 0.5, while 0.1 to 0.5 may go below 1. Equal bounds still need a width above
// zero. The range of -1e308 to 1e308 is too large for a double, yet must give 2e307, and an
// infinite bound falls back to 1.
TEST(Histogram, RoundWidths) {
  const struct {
    double lo, hi, want;
  } widths[] = {{0, 1000, 100},         {0, 5, 1},
                {0.1, 0.5, 0.05},       {3, 3, 1},
                {250, 250, 50},         {-7, -7, 2},
                {-1e308, 1e308, 2e307}, {0, std::numeric_limits<double>::infinity(), 1}};
  for (const auto& c : widths)
    EXPECT_DOUBLE_EQ(NiceWidth(c.lo, c.hi), c.want) << c.lo << " " << c.hi;
  // Rounds up to a round step such as 20, 25, 50 or 100. A hair above 20 still counts as 20, so
  // floating-point noise does not move the width to 25; zero and below give 1.
  const std::pair<double, double> rounds[] = {{8.33, 10}, {0.6, 1}, {20, 20}, {20.0000000001, 20},
                                              {21, 25},   {0, 1},   {-3, 1},  {0.03, 0.05}};
  for (const auto& [x, want] : rounds) EXPECT_DOUBLE_EQ(RoundUp(x), want) << x;
  // The literal always has a decimal point and no exponent. With a bare 500, an engine that
  // divides whole numbers to a whole number would drop the fraction before FLOOR sees it.
  const std::pair<double, std::string> lits[] = {{500, "500.0"},
                                                 {0.05, "0.05"},
                                                 {2.5, "2.5"},
                                                 {1e21, "1000000000000000000000.0"},
                                                 {-3, "-3.0"}};
  for (const auto& [x, want] : lits) EXPECT_EQ(NumLit(x), want) << x;
}

TEST(Histogram, SqlGolden) {
  Choices choices{.measures = {{.column = "order value", .agg = "sum"}}};
  // Without a bin this is the statistics query. With no grouping it reads the measure's column
  // itself, so the figure "x" passed here does not appear in the SQL.
  const HistogramQuery stats =
      DistributionSql(choices, DuckNames("orders"), {}, {"x"}, {"region = 'North'"});
  EXPECT_EQ(stats.shape, "distribution_stats");
  EXPECT_EQ(stats.sql,
            "SELECT MIN(\"order value\") AS \"lo\", MAX(\"order value\") AS \"hi\", "
            "COUNT(\"order value\") AS \"n\"\nFROM orders\nWHERE region = 'North'\n"
            "  AND \"order value\" IS NOT NULL");
  // Setting the bin switches the same function to the counting query. With a grouping, the filters
  // apply inside the subquery, before the sum, and the outer query bins one value per customer: a
  // customer with 1250 has 1250 / 500 = 2.5 and falls in bin 2, from 1000 to 1500.
  choices.bin = Bin{.width = 500};
  choices.groupings = {{.column = "customer"}};
  const HistogramQuery binned = DistributionSql(choices, DuckNames("orders"), {"customer"},
                                                {"SUM(\"order value\")"}, {"a > 1", "b < 2"});
  EXPECT_EQ(binned.shape, "distribution");
  ASSERT_EQ(binned.keys.size(), 1u);
  EXPECT_EQ(binned.keys[0].alias, "bin_no");
  EXPECT_EQ(binned.keys[0].grain, "bin");
  EXPECT_EQ(binned.measures, std::vector<std::string>{"how_many"});
  EXPECT_EQ(binned.sql,
            "SELECT FLOOR(\"v\" / 500.0) AS \"bin_no\", COUNT(*) AS \"how_many\"\n"
            "FROM (SELECT customer AS \"k1\", SUM(\"order value\") AS \"v\" FROM orders "
            "WHERE a > 1 AND b < 2 GROUP BY customer) d\n"
            "WHERE \"v\" IS NOT NULL\nGROUP BY FLOOR(\"v\" / 500.0)\nORDER BY \"bin_no\"");
}

// Without a grouping each row must bring a value of its own. A count of rows has none, and a
// measure given by its id alone names no column. The refusal is thrown as Invalid with exactly one
// problem.
TEST(Histogram, SqlRefusals) {
  const struct {
    Choices choices;
    std::vector<std::string> figures;
    std::string problem;
  } cases[] = {
      {{}, {}, "a histogram needs a figure"},
      {{.measures = {{.column = "*", .agg = "count"}}},
       {"COUNT(*)"},
       "a histogram without a grouping needs a number column"},
      {{.measures = {{.measure_id = 3}}},
       {"SUM(x)"},
       "a histogram without a grouping needs a number column"},
  };
  for (const auto& c : cases) {
    try {
      DistributionSql(c.choices, DuckNames("t"), {}, c.figures, {});
      ADD_FAILURE() << c.problem;
    } catch (const Invalid& invalid) {
      EXPECT_EQ(invalid.Problems(), std::vector<std::string>{c.problem});
    }
  }
}

// The key covers the measure and the filters but not the measure's name or the chart type, so a
// rename keeps the fitted width and a new filter does not. The signed text is spelled out below,
// and changing its format changes each key.
TEST(Histogram, BinKeyFollowsWhatIsCounted) {
  Choices base{.measures = {{.name = "Value", .column = "v", .agg = "sum"}},
               .filters = {{.column = "r", .op = "in", .values = {"a", 1e6, 2.5}}}};
  const std::string key = BinKey(base);
  EXPECT_EQ(key.size(), 12u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(key, PromptSig("m:0|v|sum||;f:r|in|[a 1e+06 2.5];d:"));
  Choices renamed = base;
  renamed.measures[0].name = "Other";
  renamed.chart = "histogram";
  EXPECT_EQ(BinKey(renamed), key);
  Choices filtered = base;
  filtered.filters.push_back({.column = "s", .op = "=", .values = {"x"}});
  EXPECT_NE(BinKey(filtered), key);
}

// One row in the column order of the statistics query: lowest, highest, count. The cells are Json
// so that a test can give null bounds or a count as text.
plugin::Result StatsRow(Json lo, Json hi, Json n) {
  plugin::Result result;
  result.rows = {{std::move(lo), std::move(hi), std::move(n)}};
  return result;
}

TEST(Histogram, FitBins) {
  const VTable orders = Orders();
  const Choices grouped{
      .measures = {{.name = "Order value", .column = "order value", .agg = "sum"}},
      .groupings = {{.column = "customer"}},
      .output = "distribution"};
  {  // 11 customers of a plain sum: back to the rows, with the note
    // The callback answers by grouping: 11 customers at first, then 500 rows once FitBins has
    // dropped the grouping and asked again. That makes two calls.
    Choices choices = grouped;
    int calls = 0;
    FitBins(choices, &orders, [&](const Choices& asked) {
      ++calls;
      return asked.groupings.empty() ? StatsRow(0, 1000, 500) : StatsRow(0, 1000, 11);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(choices.groupings.empty());
    EXPECT_EQ(choices.notes, std::vector<std::string>{
                                 "There are only 11 customers, too few for a histogram, so this "
                                 "shows how order value is spread over the rows."});
    ASSERT_TRUE(choices.bin.has_value());
    EXPECT_EQ(choices.bin->width, 100);
    // The key must be that of the choices as they stand after the grouping is dropped, or the next
    // call would fit them again.
    EXPECT_EQ(choices.bin->key, BinKey(choices));
    EXPECT_EQ(choices.bin->from, "default");
    // Fitted once: the same choices run no statistics query again.
    FitBins(choices, &orders, [&](const Choices&) -> plugin::Result {
      ADD_FAILURE() << "statistics ran again";
      return {};
    });
  }
  {  // 12 customers stay grouped; 11 with a count stay grouped too
    // Twelve is the fewest that stay grouped, and the count is understood as text too.
    Choices twelve = grouped;
    FitBins(twelve, &orders, [](const Choices&) { return StatsRow(1, 5, "12"); });
    EXPECT_EQ(twelve.groupings.size(), 1u);
    EXPECT_EQ(twelve.bin->width, 1);
    // A count of rows has no number column to fall back on, so it keeps its grouping even with 11
    // customers.
    Choices counted = grouped;
    counted.measures = {{.column = "*", .agg = "count"}};
    FitBins(counted, &orders, [](const Choices&) { return StatsRow(1, 5, 11); });
    EXPECT_EQ(counted.groupings.size(), 1u);
  }
  {  // unreadable bounds give width 1; a short row fails and leaves no bin
    Choices empty = grouped;
    FitBins(empty, &orders, [](const Choices&) { return StatsRow(nullptr, nullptr, 40); });
    EXPECT_EQ(empty.bin->width, 1);
    // A bin whose key does not match is fitted anew. When that fails, the old bin must be gone as
    // well, so that no width from other data is used.
    Choices short_row = grouped;
    short_row.bin = Bin{.width = 3, .key = "stale"};
    EXPECT_THROW(FitBins(short_row, &orders, [](const Choices&) { return plugin::Result{}; }),
                 FailedPrecondition);
    EXPECT_FALSE(short_row.bin.has_value());
  }
}

// Each row is a bin number and its count, as the counting query returns them. `grouped` changes
// what is counted from rows to customers.
Shaped ShapeRows(const std::vector<plugin::Row>& rows, double width, bool grouped = false) {
  Choices choices{.measures = {{.name = "Order value", .column = "order value", .agg = "sum"}},
                  .output = "distribution",
                  .bin = Bin{.width = width}};
  if (grouped) choices.groupings = {{.column = "customer"}};
  Shaped shaped;
  shaped.units = {Unit{.kind = "number", .style = "indian", .decimals = 0}};
  ShapeDistribution(shaped, choices, rows, Orders(), kHistogramCalendar);
  return shaped;
}

// Halves round away from zero, and the rows with "x" and with a count of 0 are left out. The rest
// add up to 4 + 6 + 6 + 1 + 1 = 18, and 6 of 18 is 33%. Bars start at bin -3, so bin n stands at
// index n + 3.
TEST(Histogram, ShapeFillsGapsAndRounds) {
  const Shaped shaped =
      ShapeRows({{0, 4}, {1, 6}, {5, 6}, {2.5, 1}, {-2.5, 1}, {"x", 3}, {7, 0}}, 10, true);
  ASSERT_TRUE(shaped.chart.has_value());
  const Chart& chart = *shaped.chart;
  // Bins -3 to 5: 2.5 counts in bin 3 and -2.5 in bin -3, with empty bars between.
  ASSERT_EQ(chart.bins.size(), 9u);
  EXPECT_EQ(chart.bins.front().from, -30);
  EXPECT_EQ(chart.bins[6].count, 1);  // bin 3
  EXPECT_EQ(chart.bins[4].count, 6);  // bin 1
  EXPECT_EQ(chart.highlight, 4);      // the first of the two largest bars
  EXPECT_EQ(chart.title, "How order value is spread across customers");
  EXPECT_EQ(chart.y_label, "Customers");
  EXPECT_EQ(shaped.summary_chips[0].value, chart.categories[4]);
  EXPECT_EQ(shaped.table.totals, (std::vector<Json>{"Total", 18.0, 100}));
  EXPECT_TRUE(shaped.headline.starts_with(
      "Most customers have order value between 10 and 20: 6 of 18 (33%)."))
      << shaped.headline;
}

// Bins 0 to 450 would need 451 bars. The last of the 200 is bin 199, which takes its own 2 and the
// 3 from bin 450.
TEST(Histogram, ShapeCapsAt200Bars) {
  const Shaped shaped = ShapeRows({{0, 1}, {198, 1}, {199, 2}, {450, 3}}, 1);
  ASSERT_EQ(shaped.chart->bins.size(), 200u);
  EXPECT_EQ(shaped.chart->bins.back().count, 5);
  EXPECT_EQ(shaped.notes,
            std::vector<std::string>{"The largest values are counted in the last bar."});
}

// The middle is placed within its bar by share. With 4 and 6 in two bars, half of 10 is 5, one
// past the first bar, so it lies 1/6 into the second: 10 + 10 / 6 = 11.67.
TEST(Histogram, MiddleValue) {
  const Shaped one_bar = ShapeRows({{0, 10}}, 100);
  EXPECT_EQ(one_bar.summary_chips[1].value, "50");
  const Shaped two_bars = ShapeRows({{0, 4}, {1, 6}}, 10);
  EXPECT_EQ(two_bars.summary_chips[1].value, "11.67");
  EXPECT_TRUE(two_bars.supporting.starts_with("10 rows, from 0 to 20; the middle one is about"))
      << two_bars.supporting;
}

// Both the unit and the calendar's region ask for western style, yet the counts in the headline
// keep 1,50,000.
TEST(Histogram, CountsUseIndianGroupingInAnyRegion) {
  Choices choices{.measures = {{.name = "Order value", .column = "order value", .agg = "sum"}},
                  .output = "distribution",
                  .bin = Bin{.width = 10}};
  Shaped shaped;
  shaped.units = {Unit{.kind = "number", .style = "western", .decimals = 0}};
  Calendar western = kHistogramCalendar;
  western.region.number_style = "western";
  ShapeDistribution(shaped, choices, {{0, 150000}, {1, 50000}}, Orders(), western);
  EXPECT_TRUE(shaped.headline.ends_with(": 1,50,000 of 2,00,000 (75%).")) << shaped.headline;
}

// A bar with a count of 0 is no data. The chart is still set, as a table, so callers can read its
// type.
TEST(Histogram, NoData) {
  const Shaped shaped = ShapeRows({{1, 0}}, 10);
  EXPECT_EQ(shaped.status, "no_data");
  EXPECT_EQ(shaped.headline, "No data for the data chosen.");
  EXPECT_EQ(shaped.supporting,
            "Nothing in Orders matched. Try a different period or fewer filters.");
  EXPECT_EQ(shaped.chart->type, "table");
}

}  // namespace
}  // namespace ks::answer
