// The design facts of stored tiles: what the last value and the asked choices say about the
// chart, its items and series, the measure, unit and period, and the question's signature.
#include "boards/design_facts.h"

#include <gtest/gtest.h>

namespace ks::boards {
namespace {

// Baseline that each case edits: one summed column, a date column and a named month. The capital
// in the table name matters, since the measure signature is expected in lower case.
answer::Choices SalesChoices() {
  answer::Choices choices{.v = 1, .source_id = 3, .table = "Sales"};
  choices.measures = {{.column = "amount", .agg = "sum"}};
  choices.date_column = "order_date";
  choices.period = answer::Period{.phrase = "last month", .label = "May 2025", .kind = "month"};
  return choices;
}

TEST(DesignFacts, FromValueAndChoices) {
  struct Case {
    std::string name;
    std::string kind;
    std::string value;  // the stored last value
    // Takes the optional itself by reference, so a case can edit the choices or remove them
    // altogether.
    std::function<void(std::optional<answer::Choices>&)> change;
    std::function<void(const design::Tile&)> check;
  };
  const Case cases[] = {
      {"number", "number",
       R"({"status":"ok","unit":{"kind":"money","currency":"INR","style":"indian"},"period":"May 2025","row_count":1})",
       [](auto&) {},
       [](const design::Tile& f) {
         EXPECT_EQ(f.chart, "tiles");
         // Kind, currency and style are joined by bars. A missing currency keeps its empty place,
         // as in percent||western below.
         EXPECT_EQ(f.unit, "money|INR|indian");
         EXPECT_EQ(f.period, "May 2025");
         // Table, column and aggregate come first; the two places left empty still keep their
         // bars.
         EXPECT_EQ(f.measure, "sales|amount|sum||");
         // A single month can be compared with another period, but nothing has asked for it yet,
         // so the two facts differ.
         EXPECT_TRUE(f.can_compare);
         EXPECT_FALSE(f.compared);
         EXPECT_FALSE(f.failed);
         EXPECT_FALSE(f.asks.empty());
       }},
      {"pie of shares with an Others slice, top 5", "chart",
       R"({"status":"ok","chart":{"type":"pie","unit":{"kind":"percent","style":"western"},"categories":["a","b","c","Others"],"others":true,"series":[{"name":"s","values":[1,2,3,4]}]}})",
       [](auto& c) {
         c->output = "share";
         c->top = answer::Top{.n = 5};
       },
       [](const design::Tile& f) {
         EXPECT_EQ(f.chart, "pie");
         // Four categories are stored, but the Others slice is not counted as an item: 4 - 1 = 3.
         EXPECT_EQ(f.items, 3);
         EXPECT_EQ(f.series, 1);
         EXPECT_EQ(f.unit, "percent||western");
         EXPECT_TRUE(f.share);
         EXPECT_TRUE(f.asks.ends_with("|top:5")) << f.asks;
       }},
      {"waterfall steps count as items", "chart",
       R"({"status":"ok","chart":{"type":"waterfall","steps":[{"label":"a"},{"label":"b"}]}})",
       [](auto&) {}, [](const design::Tile& f) { EXPECT_EQ(f.items, 2); }},
      {"a chart not drawn yet takes the asked one, by month", "chart", R"({"status":"ok"})",
       [](auto& c) {
         // The stored value has no chart, so the type must come from the choices. Grouping by the
         // date column with a month grain is what makes it run over time.
         c->chart = "line";
         c->groupings = {{.column = "order_date", .grain = "month"}};
       },
       [](const design::Tile& f) {
         EXPECT_EQ(f.chart, "line");
         EXPECT_TRUE(f.over_time);
       }},
      {"a table asked as a chart stays without one", "chart", R"({"status":"ok"})",
       [](auto& c) { c->chart = "table"; }, [](const design::Tile& f) { EXPECT_EQ(f.chart, ""); }},
      {"compared, over all dates", "chart", R"({"status":"ok"})",
       [](auto& c) {
         // Asking for the change marks the tile as compared, while a period of all dates rules out
         // offering a comparison.
         c->output = "change";
         c->period->kind = "all";
       },
       [](const design::Tile& f) {
         EXPECT_TRUE(f.compared);
         EXPECT_FALSE(f.can_compare);
       }},
      {"a published measure", "number", R"({"status":"ok"})",
       [](auto& c) { c->measures = {{.name = "Net sales", .measure_id = 8}}; },
       [](const design::Tile& f) { EXPECT_EQ(f.measure, "sales|measure|8"); }},
      {"never worked out, asked by SQL", "table", "", [](auto& c) { c.reset(); },
       [](const design::Tile& f) {
         // Empty stored text counts as failed. The chart falls back to the tile's kind, and
         // without choices both signatures stay empty.
         EXPECT_TRUE(f.failed);
         EXPECT_EQ(f.chart, "table");
         EXPECT_EQ(f.measure, "");
         EXPECT_EQ(f.asks, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store::Tile tile{.id = 4, .title = "T", .kind = c.kind, .position = 2, .page = 3};
    // Built anew for each case, so one case's edits or reset cannot reach the next.
    std::optional<answer::Choices> choices = SalesChoices();
    c.change(choices);
    const design::Tile facts = FactsOf(tile, TileValueFromJson(c.value), choices);
    // The id and page come from the stored tile, whatever the value and the choices hold.
    EXPECT_EQ(facts.id, 4);
    EXPECT_EQ(facts.page, 3);
    c.check(facts);
  }
}

}  // namespace
}  // namespace ks::boards
