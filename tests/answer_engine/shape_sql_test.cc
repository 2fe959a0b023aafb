/*
 * Turns hand-built query results into the parts of a card and checks the wording, the chart and
 * the JSON, with no engine or database behind them. ShapeSql takes a source, the rows and a
 * calendar and gives a Shaped with status, headline, value and chart; Fill moves that into a Card,
 * and ToJson writes the card out. The calendar is fixed, so the results do not depend on the day
 * the tests run.
 */
#include <gtest/gtest.h>

#include "answer/engine/card.h"
#include "answer/engine/road.h"

namespace ks::answer {
namespace {

Ran RanOf(std::vector<Column> columns, std::vector<plugin::Row> rows) {
  Ran ran{.columns = std::move(columns), .rows = std::move(rows)};
  // Counted from ran.rows because the rows parameter has already been moved from.
  ran.row_count = static_cast<int64_t>(ran.rows.size());
  return ran;
}

const store::Source kShop{.name = "Shop"};

// A lone row holding nothing but zeros and nulls counts as no data, even when the zero is the text
// "0.00". A share of 0.5 is shown as 0.5%, not scaled to 50%. Labels come from column names, so
// top_region reads "Top region", and the chart stays a table even with no rows.
TEST(ShapeSql, NothingMatchedAndSingleFigures) {
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  struct Case {
    const char* name;
    Ran ran;
    std::string status;
    std::string headline;
  };
  const Case cases[] = {
      {"no rows", RanOf({{"n", "number"}}, {}), "no_data", "No data matched."},
      {"one zero", RanOf({{"n", "number"}}, {{0}}), "no_data", "No data matched."},
      {"zero texts", RanOf({{"a", "text"}, {"b", "text"}}, {{"0.00", nullptr}}), "no_data",
       "No data matched."},
      {"half", RanOf({{"share", "number"}}, {{0.5}}), "ok", "Share: 0.5%."},
      {"text", RanOf({{"top_region", "text"}}, {{"North"}}), "ok", "Top region: North."},
      {"several", RanOf({{"region", "text"}, {"orders", "number"}}, {{"North", 3}}), "ok",
       "Region: North \u00b7 Orders: 3."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shaped shaped = ShapeSql(kShop, c.ran, calendar);
    EXPECT_EQ(shaped.status, c.status);
    EXPECT_EQ(shaped.headline, c.headline);
    ASSERT_TRUE(shaped.chart.has_value());
    EXPECT_EQ(shaped.chart->type, "table");
  }
  EXPECT_EQ(ShapeSql(kShop, RanOf({{"n", "number"}}, {}), calendar).supporting,
            "Nothing in Shop matched the question. Try a different period or fewer conditions.");
}

// The value keeps the full 12500000 while the headline shortens it in crores: one crore is
// 10,000,000, so this is 1.25 of them.
TEST(ShapeSql, MoneyColumnsShowTheirShortForm) {
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  const Shaped shaped = ShapeSql(kShop, RanOf({{"total_inr", "number"}}, {{12500000}}), calendar);
  ASSERT_TRUE(shaped.value.has_value());
  EXPECT_EQ(*shaped.value, 12500000);
  EXPECT_NE(shaped.headline.find("Cr"), std::string::npos) << shaped.headline;
}

// The text column gives the categories and the number columns become series. Two names are joined
// into the value label; with four the label is left empty, though the four series are kept.
TEST(ShapeSql, ChartsNameTheirSeries) {
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  const std::vector<plugin::Row> three = {{"North", 1, 2}, {"South", 3, 4}, {"East", 5, 6}};
  const Shaped two =
      ShapeSql(kShop, RanOf({{"region", "text"}, {"orders", "number"}, {"units", "number"}}, three),
               calendar);
  ASSERT_EQ(two.chart->series.size(), 2u);
  EXPECT_EQ(two.chart->type, "bars");
  EXPECT_EQ(two.chart->value_label, "Orders and units");
  EXPECT_EQ(two.chart->category_label, "Region");
  EXPECT_EQ(two.chart->categories, (std::vector<std::string>{"North", "South", "East"}));

  const std::vector<plugin::Row> wide = {{"a", 1, 2, 3, 4}, {"b", 5, 6, 7, 8}};
  const Shaped four = ShapeSql(
      kShop,
      RanOf({{"k", "text"}, {"w", "number"}, {"x", "number"}, {"y", "number"}, {"z", "number"}},
            wide),
      calendar);
  EXPECT_EQ(four.chart->series.size(), 4u);
  EXPECT_EQ(four.chart->value_label, "");
}

// The near misses share a word with the one name that counts, so matching on part of a name would
// fail here. When the flag is false, ToJson leaves the key out instead of writing false.
TEST(Card, OnlyTheDemonstrationBusinessIsSampleData) {
  struct Case {
    const char* name;
    bool sample;
  };
  const Case cases[] = {{"Quillmar Traders", true},
                        {"Sample shop", false},
                        {"Samples", false},
                        {"Shop of Quillmar", false}};
  for (const Case& c : cases) {
    Card card{.source = {.name = c.name}};
    Shaped shaped;
    // The flag sits on the chart, so Fill needs one to mark.
    shaped.chart = Chart{.type = "bars"};
    Fill(card, shaped, Ran{}, nullptr);
    EXPECT_EQ(card.chart->sample_data, c.sample) << c.name;
    EXPECT_EQ(ToJson(card)["chart"].contains("sample_data"), c.sample) << c.name;
  }
}

// Emptiness is written in three ways: lists as [], choices and verified as null, and the remaining
// optional keys not at all. Code reading the JSON can loop over the lists without first checking
// that they are there.
TEST(Card, EmptyListsAreWrittenAndZeroKeysLeftOut) {
  const nlohmann::ordered_json json = ToJson(Card{});
  for (const char* key :
       {"reading", "summary_chips", "units", "notes", "checks", "ask_next", "columns", "rows"}) {
    EXPECT_EQ(json.at(key), nlohmann::ordered_json::array()) << key;
  }
  for (const char* key : {"parent_answer_id", "fit_note", "sql", "correction_id", "model",
                          "from_result_area", "trust"}) {
    EXPECT_FALSE(json.contains(key)) << key;
  }
  EXPECT_TRUE(json.at("choices").is_null());
  EXPECT_TRUE(json.at("verified").is_null());
}

}  // namespace
}  // namespace ks::answer
