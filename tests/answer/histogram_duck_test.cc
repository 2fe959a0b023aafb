// A histogram from start to end on an in-memory DuckDB: the statistics query fits the width,
// the binned query counts, and the shaping turns the counts into bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/histogram.h"
#include "files/duck/duck.h"

namespace ks::answer {
namespace {

namespace duck = files::duck;

// Reads each cell as a double, which suits the queries here: they return bounds, counts and bin
// numbers, while the customer key stays inside the subquery. A text cell would lose its value on
// this path.
std::vector<plugin::Row> QueryRows(duckdb_connection conn, const std::string& sql) {
  duck::Result result;
  duck::Query(conn, sql, result);
  std::vector<plugin::Row> rows;
  const idx_t columns = duckdb_column_count(result.get());
  for (idx_t row = 0; row < duckdb_row_count(result.get()); ++row) {
    plugin::Row cells;
    for (idx_t column = 0; column < columns; ++column) {
      // DuckDB's C API takes the column before the row. NULL has to be asked for first, because
      // read as a double it would come back as 0 and pass for a real bound.
      if (duckdb_value_is_null(result.get(), column, row)) {
        cells.emplace_back(nullptr);
      } else {
        cells.emplace_back(duckdb_value_double(result.get(), column, row));
      }
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Every name is quoted, plain or not, which the blank in "order value" needs. The table is fixed,
// so a test using this must create one called orders.
SqlNames Names() {
  auto quote = [](std::string_view name) { return "\"" + std::string(name) + "\""; };
  return SqlNames{.quote = quote, .ident = quote, .table = "orders"};
}

// One value in each hundred is NULL (7, 107, 207 and so on), which leaves 990 of the 1000 rows to
// count.
TEST(HistogramDuck, EndToEnd) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  // 1000 orders worth 0 to 999, plus NULLs that must not be counted.
  duck::Exec(conn.get(),
             "CREATE TABLE orders AS SELECT CASE WHEN i % 100 = 7 THEN NULL ELSE i END "
             "AS \"order value\" FROM range(1000) t(i)");
  VTable table;
  table.ref = table.name = "orders";
  table.label = "Orders";
  table.AddColumn(VColumn{.name = "order value", .kind = "number", .chat = "order value"});
  Choices choices{.measures = {{.name = "Order value", .column = "order value", .agg = "sum"}},
                  .output = "distribution"};
  // The figure is passed as finished SQL, so it carries its own quotes.
  const std::vector<std::string> figure = {"\"order value\""};

  // FitBins runs the query through this callback. The choices it passes have no bin yet, and that
  // makes DistributionSql write the statistics query; once the bin is set, the same call further
  // down writes the counting query.
  FitBins(choices, &table, [&](const Choices& asked) {
    const HistogramQuery stats = DistributionSql(asked, Names(), {}, figure, {});
    EXPECT_EQ(stats.shape, "distribution_stats");
    plugin::Result result;
    result.rows = QueryRows(conn.get(), stats.sql);
    return result;
  });
  ASSERT_TRUE(choices.bin.has_value());
  // 999 / 12 is 83.25, which rounds up to 100.
  EXPECT_EQ(choices.bin->width, 100);  // 0 to 999 in about 12 bars

  const HistogramQuery binned = DistributionSql(choices, Names(), {}, figure, {});
  ASSERT_EQ(binned.shape, "distribution");
  Shaped shaped;
  // The unit is put in before shaping, one for the single measure.
  shaped.units = {Unit{.kind = "number", .style = "indian", .decimals = 0}};
  ShapeDistribution(shaped, choices, QueryRows(conn.get(), binned.sql), table, Calendar{});
  ASSERT_TRUE(shaped.chart.has_value());
  ASSERT_EQ(shaped.chart->bins.size(), 10u);
  // Each bar spans a hundred values less its one NULL.
  for (const BinCount& bar : shaped.chart->bins) EXPECT_EQ(bar.count, 99) << bar.from;
  // The first total is the row's title, so the count stands at index 1: 10 bars of 99.
  EXPECT_EQ(shaped.table.totals[1], 990.0);
  EXPECT_EQ(shaped.chart->categories.front(), "0\u2013100");
}

// Here the sum per customer is binned and not the single order, so the bars must count customers.
TEST(HistogramDuck, GroupedSumsPerCustomer) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  // 30 customers; customer c spends c * 10 over two orders.
  duck::Exec(conn.get(),
             "CREATE TABLE orders AS SELECT 'c' || (i % 30) AS customer, "
             "(i % 30) * 5 AS \"order value\" FROM range(60) t(i)");
  VTable table;
  table.ref = table.name = "orders";
  table.label = "Orders";
  table.AddColumn(VColumn{.name = "customer", .kind = "text", .chat = "customer"});
  table.AddColumn(VColumn{.name = "order value", .kind = "number", .chat = "order value"});
  Choices choices{.measures = {{.name = "Sales", .column = "order value", .agg = "sum"}},
                  .groupings = {{.column = "customer"}},
                  .output = "distribution"};
  // The key is the SQL of the grouping; the figure beside it is an aggregate, worked out per key
  // before the binning.
  const std::vector<std::string> keys = {"customer"};
  const std::vector<std::string> figure = {"SUM(\"order value\")"};
  FitBins(choices, &table, [&](const Choices& asked) {
    plugin::Result result;
    result.rows = QueryRows(conn.get(), DistributionSql(asked, Names(), keys, figure, {}).sql);
    return result;
  });
  ASSERT_EQ(choices.groupings.size(), 1u);  // 30 customers are enough
  // 290 / 12 is about 24.2, which rounds up to 25.
  EXPECT_EQ(choices.bin->width, 25);        // sums 0 to 290 in about 12 bars
  Shaped shaped;
  shaped.units = {Unit{.kind = "number", .style = "indian", .decimals = 0}};
  ShapeDistribution(shaped, choices,
                    QueryRows(conn.get(), DistributionSql(choices, Names(), keys, figure, {}).sql),
                    table, Calendar{});
  ASSERT_TRUE(shaped.chart.has_value());
  // 30 customers, not the 60 orders behind them.
  EXPECT_EQ(shaped.table.totals[1], 30.0);
  EXPECT_EQ(shaped.chart->title, "How sales is spread across customers");
}

}  // namespace
}  // namespace ks::answer
