// The chart choice, close values and the empty-result test.
#include "live/answerkit/kit.h"

#include <gtest/gtest.h>

namespace ks::live::answerkit {
namespace {

using Rows = std::vector<std::vector<nlohmann::json>>;

Rows Repeat(std::vector<nlohmann::json> row, size_t n) { return Rows(n, row); }

// "none" stands for no chart at all, so the cases can compare plain strings.
std::string TypeOf(const std::vector<Column>& columns, const Rows& rows) {
  const std::optional<Chart> chart = ChooseChart(columns, rows);
  return chart ? chart->type : "none";
}

// One row or 61 rows, a lone column or seven columns give no chart. Five rows of parts make a pie
// and nine a bar. An average or a negative value also turns the pie into a bar, as such values do
// not add up to a whole.
TEST(ChartTest, ChoosesByShapeAndNames) {
  const std::vector<Column> region_total = {{"region", "text"}, {"total", "int"}};
  EXPECT_EQ(TypeOf(region_total, Repeat({"North", 5}, 1)), "none");
  EXPECT_EQ(TypeOf(region_total, Repeat({"North", 5}, 61)), "none");
  EXPECT_EQ(TypeOf({{"a", "int"}}, Repeat({1}, 3)), "none");
  EXPECT_EQ(TypeOf(std::vector<Column>(7, {"a", "text"}), Repeat({1, 1, 1, 1, 1, 1, 1}, 3)),
            "none");
  EXPECT_EQ(TypeOf(region_total, Repeat({"North", 5}, 5)), "pie");
  EXPECT_EQ(TypeOf(region_total, Repeat({"North", 5}, 9)), "bar");
  EXPECT_EQ(TypeOf({{"region", "text"}, {"avg_total", "int"}}, Repeat({"North", 5}, 5)), "bar");
  EXPECT_EQ(TypeOf(region_total, Rows{{"North", 5}, {"South", -1}}), "bar");
  // The third field being set takes total out of the values, and with no other value column there
  // is nothing to draw.
  EXPECT_EQ(TypeOf({{"region", "text"}, {"total", "int", true}}, Repeat({"North", 5}, 5)), "none");
  EXPECT_EQ(TypeOf({{"month", "int"}, {"sales", "int"}}, Repeat({3, 5}, 4)), "line");
  // A month and a full day both count as period values, so the two forms can be mixed in one
  // column.
  EXPECT_EQ(TypeOf({{"m", "text"}, {"sales", "int"}}, Rows{{"2024-03", 1}, {"2024-03-31", 2}}),
            "line");
  // A null is no period value: the label stays a plain one.
  EXPECT_EQ(TypeOf({{"m", "text"}, {"sales", "int"}}, Rows{{"2024-03", 1}, {nullptr, 2}}), "pie");
  // "2024" and "2025" read as numbers, so y is a value column until it is taken as the period.
  EXPECT_EQ(TypeOf({{"y", "text"}, {"sales", "int"}}, Rows{{"2024", 1}, {"2025", 2}}), "line");

  // total is null in every row and still is the value column, since its declared type is int.
  const std::optional<Chart> ids =
      ChooseChart({{"customer_id", "int"}, {"region", "text"}, {"total", "int"}},
                  Repeat({7, "North", nullptr}, 3));
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->label, 0);  // the identifier became the label; region is ignored
  EXPECT_EQ(ids->values, std::vector<int>{2});
  EXPECT_EQ(ids->titles, std::vector<std::string>{"total"});
}

// Percent signs and case are ignored: "%nort%" finds North and Northeast, and South fills the
// third place as the first of the rest. An empty search resembles nothing, so list order decides.
// A limit of 10 gives all five values.
TEST(ClosestTest, ResemblingFirstThenListOrder) {
  const std::vector<std::string> regions = {"South", "North", "Northeast", "West", "Qq"};
  EXPECT_EQ(Closest("%nort%", regions, 3),
            (std::vector<std::string>{"North", "Northeast", "South"}));
  EXPECT_EQ(Closest("", regions, 2), (std::vector<std::string>{"South", "North"}));
  EXPECT_EQ(Closest("qq", regions, 10).front(), "Qq");
  EXPECT_EQ(Closest("qq", regions, 10).size(), 5u);
}

// A result counts as empty with no rows, or with one row of nulls, zeros and empty text; two rows
// of 0 do not. For zeros held as text the spelling matters: "0.00" counts and "0.0" does not.
TEST(EmptyTest, ZerosAndNulls) {
  EXPECT_TRUE(EffectivelyEmpty({}));
  EXPECT_TRUE(EffectivelyEmpty({{nullptr, 0, "0.00", 0.0, ""}}));
  EXPECT_FALSE(EffectivelyEmpty({{"0.0"}}));
  EXPECT_FALSE(EffectivelyEmpty({{0}, {0}}));
  // Oracle's probe selects from its one-row table dual; the MySQL one needs no table.
  EXPECT_EQ(CostCheckProbe("oracle"), "SELECT 1 FROM dual");
  EXPECT_EQ(CostCheckProbe("mysql"), "SELECT 1");
  // The type is recognised in upper case and with its length still attached.
  EXPECT_TRUE(IsText("NVARCHAR(20)"));
  EXPECT_FALSE(IsText("integer"));
}

}  // namespace
}  // namespace ks::live::answerkit
