#include "answer/assembly/choice_words.h"

#include <gtest/gtest.h>

#include "sales_vocab.h"

namespace ks::answer {
namespace {

TEST(ChoiceWords, JoinOr) {
  EXPECT_EQ(JoinOr({}, "and"), "");
  EXPECT_EQ(JoinOr({"a"}, "and"), "a");
  EXPECT_EQ(JoinOr({"a", "b"}, "or"), "a or b");
  EXPECT_EQ(JoinOr({"a", "b", "c"}, "and"), "a, b and c");
}

TEST(ChoiceWords, FilterText) {
  Vocab vocab = testing::SalesVocab();
  const VTable* sales = vocab.Table("sales");
  struct Case {
    Filter filter;
    std::string want;
  } cases[] = {
      {{.column = "region", .op = "in", .values = {"North", "South", "East"}},
       "region is North, South or East"},
      {{.column = "region", .op = "not_in", .values = {"North"}}, "region is not North"},
      {{.column = "amount", .op = "between", .values = {10, 20.5}},
       "amount is between 10 and 20.5"},
      {{.column = "amount", .op = ">=", .values = {1.23456}}, "amount is at least 1.2346"},
      {{.column = "qty", .op = "is_null"}, "qty is empty"},
      {{.column = "qty", .op = "not_null"}, "qty is not empty"},
      {{.column = "unit_price", .op = "=", .values = {3.0}}, "unit price is 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterText(sales, c.filter), c.want);
  EXPECT_EQ(FilterText(nullptr, {.column = "shipCity", .op = "=", .values = {"Pune"}}),
            "ship city is Pune");
}

TEST(ChoiceWords, SpanText) {
  RegionFacts region;
  EXPECT_EQ(SpanText({.start = "2025-04-01", .end = "2025-07-01"}, region),
            "1 Apr 2025 to 30 Jun 2025");
  EXPECT_EQ(SpanText({.start = "2025-04-01"}, region), "from 2025-04-01");
  EXPECT_EQ(SpanText({.end = "2025-04-01"}, region), "before 2025-04-01");
  EXPECT_EQ(SpanText({}, region), "all dates");
}

TEST(ChoiceWords, DescribeChoices) {
  Vocab vocab = testing::SalesVocab();
  Choices choices{.table = "sales",
                  .measures = {{.column = "amount", .agg = "sum"}},
                  .groupings = {{.column = "region"}, {.column = "order_date", .grain = "fy"}},
                  .period = Period{.phrase = "last quarter", .label = " "},
                  .compare = Period{.label = "Q4 FY 2023-24"},
                  .filters = {{.column = "region", .op = "=", .values = {"North"}}}};
  EXPECT_EQ(DescribeChoices(choices, vocab),
            "Amount by region by financial year, last quarter vs Q4 FY 2023-24, region is North");
  EXPECT_EQ(DescribeChoices({.table = "sales"}, vocab), "Question");
  EXPECT_EQ(DescribeChoices(
                {.table = "sales", .columns = {"invoice_no", "region"}, .output = "list"}, vocab),
            "List invoice no and region");
}

TEST(ChoiceWords, MarkFromFillsOnlyMissingOriginsUnlessVerified) {
  Choices choices{.table = "t",
                  .table_from = "model",
                  .measures = {{.column = "a"}},
                  .period = Period{.from = "rule"},
                  .output = "number",
                  .chart_from = ""};
  MarkFrom(choices, "user");
  EXPECT_EQ(choices.table_from, "model");
  EXPECT_EQ(choices.measures[0].from, "user");
  EXPECT_EQ(choices.period->from, "rule");
  EXPECT_EQ(choices.output_from, "user");
  EXPECT_EQ(choices.date_column_from, "");  // no date column
  EXPECT_EQ(choices.chart_from, "");
  MarkFrom(choices, "verified");
  EXPECT_EQ(choices.table_from, "verified");
  EXPECT_EQ(choices.period->from, "verified");
}

TEST(ChoiceWords, DimensionsBestFirst) {
  VocabInputs in;
  in.snapshot.catalog.tables = {
      {.name = "t",
       .columns = {testing::Col("customer_id", "text"), testing::Col("city", "text"),
                   testing::Col("region", "text"), testing::Col("notes", "text"),
                   testing::Col("amount", "number")}}};
  in.samples = {{"t.city", {"a", "b", "c"}}, {"t.region", {"n", "s"}}};
  in.dictionary = {{.table_ref = "t", .column = "notes", .role = "grouping"}};
  Vocab vocab = BuildVocab(in);
  std::vector<std::string> names;
  for (const VColumn* column : Dimensions(vocab.Tables()[0])) names.push_back(column->name);
  EXPECT_EQ(names, (std::vector<std::string>{"notes", "region", "city"}));
}

}  // namespace
}  // namespace ks::answer
