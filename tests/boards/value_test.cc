/*
 * Checks how ValueOf reduces an answer card to the value a board tile shows, and how that value
 * travels through JSON and back. A card's table is shortened to a fixed number of rows, and its
 * single figure is picked from the chart. ToJson and TileValueFromJson are then tested as a pair,
 * and the last test covers the helpers that shorten and choose text. The tests share only TableOf,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include "answer/engine/card.h"
#include "boards/service.h"
#include "boards/settings.h"

namespace ks::boards {
namespace {

// The "Others" row comes on top of the requested rows: 49 rows with others make a table of 50.
answer::AnswerTable TableOf(int rows, bool others) {
  answer::AnswerTable table;
  table.columns.push_back({.name = "region", .label = "Region", .role = "key"});
  for (int i = 0; i < rows; ++i) table.rows.push_back({nlohmann::json("r" + std::to_string(i))});
  if (others) table.rows.push_back({nlohmann::json("Others")});
  table.others = others;
  return table;
}

TEST(ValueOf, ALongTableIsCutTo50RowsKeepingTheOthersRowLast) {
  struct Case {
    int rows;
    bool others;
    size_t kept;
    bool cut;
    std::string last;
  };
  // With 120 rows and others, 121 shrink to r0 to r48 plus "Others". Without others, r0 to r49
  // stay. The last two cases hold exactly 50 rows, which is still not a cut.
  for (const Case& c : {Case{120, true, 50, true, "Others"}, Case{120, false, 50, true, "r49"},
                        Case{49, true, 50, false, "Others"}, Case{50, false, 50, false, "r49"}}) {
    // The count is 121 whatever the table holds, which shows that row_count is taken from the card
    // and not from the rows kept.
    answer::Card card{.status = "ok", .row_count = 121};
    card.table = TableOf(c.rows, c.others);
    const TileValue value = ValueOf(card);
    const nlohmann::ordered_json& rows = value.table["rows"];
    ASSERT_EQ(rows.size(), c.kept) << c.rows;
    EXPECT_EQ(rows.back()[0], c.last) << c.rows;
    if (c.cut && c.others) {
      EXPECT_EQ(rows[48][0], "r48");
    }
    EXPECT_EQ(value.cut, c.cut) << c.rows;
    EXPECT_EQ(value.row_count, 121);
  }
}

TEST(ValueOf, TheFigureComesFromAFigureTileElseTheFirstSeriesValue) {
  answer::Card card{.status = "ok"};
  card.units.push_back({.kind = "number"});
  answer::Chart chart;
  // The second value, 4.0, is not used in place of the missing first one.
  chart.series.push_back({.name = "s", .values = {std::nullopt, 4.0}});
  card.chart = chart;
  EXPECT_FALSE(ValueOf(card).value.has_value()) << "a missing first value gives no figure";
  EXPECT_FALSE(ToJson(ValueOf(card)).contains("value"));

  card.chart->series[0].values[0] = 1500.0;
  const TileValue from_series = ValueOf(card);
  EXPECT_EQ(from_series.value, 1500.0);
  EXPECT_FALSE(from_series.value_text.empty());

  // The first tile has text but no value, so it is passed over. The second supplies both figure
  // and text, ahead of the 1500 in the series.
  card.chart->tiles.push_back({.label = "none", .text = "n/a"});
  card.chart->tiles.push_back({.label = "Total", .value = 7.0, .text = "7 orders"});
  const TileValue from_tile = ValueOf(card);
  EXPECT_EQ(from_tile.value, 7.0);
  EXPECT_EQ(from_tile.value_text, "7 orders");
}

TEST(TileValueJson, EmptyPartsAreLeftOutAndUnreadableTextGivesAnEmptyValue) {
  const nlohmann::ordered_json json = ToJson(TileValue{.status = "ok"});
  EXPECT_EQ(json.dump(), R"({"status":"ok","headline":"","supporting":"","row_count":0})");
  // Text that cannot be parsed does not throw; it gives a value whose status is empty.
  EXPECT_EQ(TileValueFromJson("not json").status, "");
  TileValue value{.status = "ok", .value = 3.0, .row_count = 2, .cut = true, .period = "Jan"};
  const TileValue back = TileValueFromJson(ToJson(value).dump());
  EXPECT_EQ(back.value, 3.0);
  EXPECT_TRUE(back.cut);
  EXPECT_EQ(back.period, "Jan");
}

TEST(TextHelpers, FirstLineCutsLongLinesTo117CharactersAndAnEllipsis) {
  EXPECT_EQ(FirstLine("  sales\nby region "), "sales");
  const std::string title = FirstLine(std::string(130, 'a'));
  // 130 letters become 117 and an ellipsis, while exactly 120 letters are kept whole.
  EXPECT_EQ(title, std::string(117, 'a') + "\u2026");
  EXPECT_EQ(FirstLine(std::string(120, 'a')).size(), 120u);
  EXPECT_EQ(FirstNonEmpty({"  ", "\t", " head "}), "head");
  EXPECT_EQ(FirstNonEmpty({" ", ""}), "");
}

}  // namespace
}  // namespace ks::boards
