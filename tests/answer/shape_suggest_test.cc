/*
 * Checks the follow-up questions that AskNext offers for a set of choices: their labels, their
 * order and the altered choices each one carries. Most tests start from the same sales-by-region
 * reading, change one part of it and compare the labels that come back. The order of the list is
 * part of the contract, since the tests pick suggestions by position. The rows already shown come
 * in by pointer and may be null. The last two tests call Dimensions, which ranks a table's
 * columns, and Plural, which forms words such as "regions", directly.
 */
#include <gtest/gtest.h>

#include "answer/figure_names.h"
#include "answer/shape_fixture.h"
#include "answer/suggest.h"

namespace ks::answer {
namespace {

using Json = nlohmann::json;

Choices SalesByRegion(const Calendar& calendar) {
  Choices choices;
  choices.table = "sales";
  choices.measures = {Measure{.name = "Sales", .column = "amount", .agg = "sum"}};
  choices.groupings = {Grouping{.column = "region"}};
  choices.date_column = "order_date";
  // The financial year from April 2024; the comparisons below rely on the year before it starting
  // on 2023-04-01 and being labelled FY 2023-24.
  choices.period =
      calendar.Make("fy", "fy", false, absl::CivilDay(2024, 4, 1), absl::CivilDay(2025, 4, 1));
  // Set so that the drill down's empty notes prove something: a suggestion must not inherit them.
  choices.notes = {"kept from the reading"};
  return choices;
}

// North is both the first row and the largest, and it is the row the drill down is expected to
// filter on.
std::vector<PivotRow> RegionRows() {
  return {PivotRow{.keys = {"North"}, .labels = {"North"}, .cur = {900.0}},
          PivotRow{.keys = {"East"}, .labels = {"East"}, .cur = {700.0}}};
}

std::vector<std::string> Labels(const std::vector<Suggestion>& next) {
  std::vector<std::string> out;
  for (const Suggestion& one : next) out.push_back(one.label);
  return out;
}

TEST(ShapeSuggest, RankingOffersAllFour) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  const std::vector<PivotRow> rows = RegionRows();
  const std::vector<Suggestion> next = AskNext(SalesByRegion(calendar), vocab, calendar, &rows);
  // An assertion, not an expectation, because the checks below index up to next[3].
  ASSERT_EQ(Labels(next), (std::vector<std::string>{"North by product", "Compare with FY 2023-24",
                                                    "Top 10 regions", "Why did sales change?"}));

  const Choices& drill = next[0].choices;
  EXPECT_EQ(next[0].kind, "drill_down");
  ASSERT_EQ(drill.filters.size(), 1u);
  EXPECT_EQ(drill.filters[0].column, "region");
  EXPECT_EQ(drill.filters[0].op, "=");
  EXPECT_EQ(drill.filters[0].values, (std::vector<Json>{"North"}));
  EXPECT_EQ(drill.filters[0].from, "user");
  // The filter pins region to North, so grouping by region would leave one group; product replaces
  // it instead of joining it.
  ASSERT_EQ(drill.groupings.size(), 1u);
  EXPECT_EQ(drill.groupings[0].column, "product");
  EXPECT_EQ(drill.output, "ranking");
  EXPECT_EQ(drill.output_from, "user");
  EXPECT_TRUE(drill.notes.empty());
  EXPECT_EQ(drill.measures, SalesByRegion(calendar).measures);

  const Choices& last_year = next[1].choices;
  EXPECT_EQ(next[1].kind, "last_year");
  EXPECT_EQ(last_year.output, "change");
  ASSERT_TRUE(last_year.compare);
  EXPECT_EQ(last_year.compare->start, "2023-04-01");
  EXPECT_EQ(last_year.compare->from, "user");
  // The regions stay as the grouping, but are now marked as chosen by the user, as the new
  // comparison is.
  ASSERT_EQ(last_year.groupings.size(), 1u);
  EXPECT_EQ(last_year.groupings[0].from, "user");

  EXPECT_EQ(next[2].kind, "top_n");
  ASSERT_TRUE(next[2].choices.top);
  EXPECT_EQ(next[2].choices.top->n, 10);
  EXPECT_FALSE(next[2].choices.top->asc);

  const Choices& why = next[3].choices;
  EXPECT_EQ(next[3].kind, "why_changed");
  EXPECT_EQ(why.output, "change");
  ASSERT_TRUE(why.compare);
  EXPECT_EQ(why.compare->label, "FY 2023-24");
  EXPECT_EQ(why.groupings[0].column, "region");
}

TEST(ShapeSuggest, TopTenBecomesBottomTen) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices choices = SalesByRegion(calendar);
  choices.output = "ranking";
  // asc keeps its default, so a top ten is already in place and the third suggestion must turn it
  // round.
  choices.top = Top{.n = 10};
  const std::vector<Suggestion> next = AskNext(choices, vocab, calendar, nullptr);
  ASSERT_EQ(next.size(), 4u);
  EXPECT_EQ(next[2].label, "Bottom 10 regions");
  EXPECT_TRUE(next[2].choices.top->asc);
  // Without rows the drill down names the measure, not a row.
  EXPECT_EQ(next[0].label, "Sales by product");
  // The limit of ten belonged to the regions and is not carried over to the products.
  EXPECT_FALSE(next[0].choices.top);
}

TEST(ShapeSuggest, TrendDrillsByTheNextDimensionOverTime) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices choices = SalesByRegion(calendar);
  choices.groupings = {Grouping{.column = "order_date", .grain = "fy"}};
  choices.output = "trend";
  // A row of a trend stands for a period, here the year key 2024, so it must not become a filter
  // as North does in a ranking.
  const std::vector<PivotRow> rows = {PivotRow{.keys = {2024}, .labels = {"FY 2024-25"}}};
  const std::vector<Suggestion> next = AskNext(choices, vocab, calendar, &rows);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next[0].label, "Sales by region by financial year");
  EXPECT_TRUE(next[0].choices.filters.empty());
  EXPECT_EQ(next[0].choices.output, "trend");
  // The new dimension goes first and the date stays second, which keeps the output a trend.
  ASSERT_EQ(next[0].choices.groupings.size(), 2u);
  EXPECT_EQ(next[0].choices.groupings[1].grain, "fy");
  EXPECT_EQ(next[0].choices.groupings[1].from, "user");
}

TEST(ShapeSuggest, PeriodsDecideTheComparisons) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices no_period = SalesByRegion(calendar);
  // Without a period there is no year before it, so both the last-year and the why-changed
  // suggestions fall away.
  no_period.period.reset();
  EXPECT_EQ(Labels(AskNext(no_period, vocab, calendar, nullptr)),
            (std::vector<std::string>{"Sales by product", "Top 10 regions"}));

  Choices compared = SalesByRegion(calendar);
  compared.compare = calendar.YearBefore(*compared.period);
  // The label differs from the calendar's own, so the check below can tell a comparison that was
  // kept from one worked out afresh.
  compared.compare->label = "the year before";
  const std::vector<Suggestion> next = AskNext(compared, vocab, calendar, nullptr);
  EXPECT_EQ(Labels(next), (std::vector<std::string>{"Sales by product", "Top 10 regions",
                                                    "Why did sales change?"}));
  EXPECT_EQ(next.back().choices.compare->label, "the year before");
  // Drilling down drops the comparison, though the why-changed suggestion keeps it.
  EXPECT_FALSE(next[0].choices.compare);
}

TEST(ShapeSuggest, NothingWithoutTableOrMeasure) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices choices = SalesByRegion(calendar);
  choices.measures.clear();
  EXPECT_TRUE(AskNext(choices, vocab, calendar, nullptr).empty());
  // Built anew, so that the cleared measures cannot be what empties the second list.
  choices = SalesByRegion(calendar);
  choices.table = "returns";
  EXPECT_TRUE(AskNext(choices, vocab, calendar, nullptr).empty());
}

TEST(ShapeSuggest, TableWithoutDimensions) {
  VTable bare;
  bare.ref = bare.name = bare.label = "ledger";
  bare.AddColumn(VColumn{.name = "amount", .kind = "number", .chat = "amount"});
  bare.AddColumn(VColumn{.name = "entry_date", .kind = "date", .chat = "entry date"});
  // With no samples and no role, this text column is not offered as a dimension.
  bare.AddColumn(VColumn{.name = "account", .kind = "text", .chat = "account"});
  Vocab vocab;
  vocab.AddTable(bare);
  const Calendar calendar = testing::ShapeCalendar();
  Choices choices;
  choices.table = "ledger";
  choices.measures = {Measure{.name = "Amount", .column = "amount", .agg = "sum"}};
  // No period is set either, so comparisons are ruled out along with the drill down and the top
  // ten.
  EXPECT_TRUE(AskNext(choices, vocab, calendar, nullptr).empty());
  // Grouped by a plain column, the top ten of that column is still offered.
  choices.groupings = {Grouping{.column = "account"}};
  EXPECT_EQ(Labels(AskNext(choices, vocab, calendar, nullptr)),
            (std::vector<std::string>{"Top 10 accounts"}));
}

// Columns come back by falling score, and a score of zero or less drops the column. Thus zone (90)
// leads customer (62) and colour (38), customer_id just stays with 2, and sku_code goes with -22.
TEST(ShapeSuggest, DimensionScores) {
  VTable table;
  auto text = [](std::string name, size_t samples) {
    VColumn column{.name = std::move(name), .kind = "text"};
    for (size_t i = 0; i < samples; ++i) column.samples.push_back("v" + std::to_string(i));
    return column;
  };
  table.AddColumn(text("customer_id", 2));  // 38 + 24 - 60
  table.AddColumn(text("customer", 2));     // 38 + 24
  table.AddColumn(text("notes", 31));       // 0: dropped
  table.AddColumn(text("colour", 2));       // 38
  table.AddColumn(text("sku_code", 2));     // 38 - 60: dropped
  VColumn hidden = text("region", 2);
  // It has two samples, as colour does, so the flag is what keeps it out.
  hidden.hidden = true;
  table.AddColumn(hidden);
  VColumn id = text("branch", 2);
  id.role = "id";
  table.AddColumn(id);
  // Forty samples are more than those that sink notes, yet the grouping role still puts this
  // column first.
  VColumn group = text("zone", 40);
  group.role = "grouping";  // 90
  table.AddColumn(group);
  std::vector<std::string> names;
  for (const VColumn* column : Dimensions(table)) names.push_back(column->name);
  EXPECT_EQ(names, (std::vector<std::string>{"zone", "customer", "colour", "customer_id"}));
}

// A final y turns into "ies" after a consonant but not after a vowel, the endings ch, x and sh
// take "es", and "status" stays as it is. An empty word gives a bare "s" and must not fail on a
// look at its last letter.
TEST(ShapeSuggest, Plural) {
  const std::pair<std::string, std::string> cases[] = {
      {"category", "categories"}, {"key", "keys"},      {"day", "days"},    {"branch", "branches"},
      {"box", "boxes"},           {"status", "status"}, {"wish", "wishes"}, {"", "s"},
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(Plural(word), want) << word;
}

}  // namespace
}  // namespace ks::answer
