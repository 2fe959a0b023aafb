// A tile's stored value read back for drawing: every part of an answer's chart and table comes
// back as the answer wrote it, so no kind of chart, tile unit or totals row is lost on the way
// into a board file; parts of the wrong type read as empty.
#include "docs/pdf/value_parts.h"

#include <gtest/gtest.h>

namespace ks::docs::pdf {
namespace {

using Json = nlohmann::ordered_json;

answer::Unit Money() {
  return {.kind = "money", .currency = "INR", .style = "indian", .decimals = 2};
}

// A chart that sets every field the answer writes, whatever its type would draw.
answer::Chart EveryField() {
  answer::Chart chart{.type = "dots", .title = "All", .unit = Money()};
  chart.categories = {"a", "b"};
  chart.series = {{.name = "S", .values = {1.5, std::nullopt}}};
  chart.highlight = 1;
  chart.others = true;
  chart.tiles = {
      {.label = "T", .value = 12, .text = "", .delta = "+1", .tone = "up", .unit = Money()}};
  chart.steps = {{.label = "Open", .value = 10, .kind = "start"}};
  chart.dots = {{.label = "Pune", .start = 1, .end = std::nullopt}};
  chart.bins = {{.from = 0, .to = 5, .count = 3}};
  chart.points = {{.label = "P", .x = 1, .y = 2, .size = 3}, {.x = 4, .y = 5}};
  chart.x_unit = answer::Unit{.kind = "number", .style = "western"};
  chart.size_unit = answer::Unit{.kind = "percent", .style = "western", .decimals = 1};
  chart.x_label = "X";
  chart.y_label = "Y";
  chart.size_label = "Size";
  chart.value_label = "Value";
  chart.category_label = "Category";
  chart.sample_data = true;
  return chart;
}

TEST(ValueParts, ChartsAndTablesComeBackWhole) {
  const Json chart = EveryField();
  const std::optional<answer::Chart> read = ChartFromJson(chart);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(Json(*read).dump(), chart.dump());

  answer::AnswerTable table;
  table.columns = {
      {.name = "k", .label = "Key", .role = "key"},
      {.name = "m", .label = "Sales", .role = "measure", .unit = Money(), .bars = true}};
  table.rows = {{"North", 12.5}, {"South", nullptr}};
  table.totals = {"Total", 12.5};
  table.others = true;
  const Json written = table;
  const std::optional<answer::AnswerTable> back = TableFromJson(written);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(Json(*back).dump(), written.dump());
}

TEST(ValueParts, PartsOfTheWrongTypeReadAsEmpty) {
  const std::optional<answer::Chart> chart = ChartFromJson(Json::parse(
      R"({"type":"dots","dots":"none","tiles":[{"label":"T","unit":"money"}],"y_label":3})"));
  ASSERT_TRUE(chart.has_value());
  EXPECT_TRUE(chart->dots.empty());
  ASSERT_EQ(chart->tiles.size(), 1u);
  EXPECT_EQ(chart->tiles[0].unit, answer::Unit{});
  EXPECT_EQ(chart->y_label, "");
  const std::optional<answer::AnswerTable> table =
      TableFromJson(Json::parse(R"({"columns":[],"rows":[],"totals":"all","others":1})"));
  ASSERT_TRUE(table.has_value());
  EXPECT_TRUE(table->totals.empty());
  EXPECT_FALSE(table->others);
  EXPECT_FALSE(ChartFromJson(Json::array()).has_value());
}

}  // namespace
}  // namespace ks::docs::pdf
