/*
 * Checks the words made from dates and choices, and the origin marks put on choices. Texts are
 * compared whole, so word order and separators count. MarkFrom changes the choices in place, and
 * its second call works on what the first one left, so those steps must stay in order.
 */
#include "answer/assembly/choice_words.h"

#include <gtest/gtest.h>

#include "sales_vocab.h"

namespace ks::answer {
namespace {

TEST(ChoiceWords, SpanText) {
  RegionFacts region;
  // The end is exclusive: 2025-07-01 is shown as 30 Jun, the last day inside. With only one bound,
  // the date below keeps its ISO form and no day is taken off.
  EXPECT_EQ(SpanText({.start = "2025-04-01", .end = "2025-07-01"}, region),
            "1 Apr 2025 to 30 Jun 2025");
  EXPECT_EQ(SpanText({.start = "2025-04-01"}, region), "from 2025-04-01");
  EXPECT_EQ(SpanText({.end = "2025-04-01"}, region), "before 2025-04-01");
  EXPECT_EQ(SpanText({}, region), "all dates");
}

TEST(ChoiceWords, DescribeChoices) {
  Vocab vocab = testing::SalesVocab();
  // The period's label is blank, so its phrase is used, while the comparison shows its label. The
  // date grouping is named by its grain, "financial year", and not by its column.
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
  // Covers three states: an origin already set (table, period), a choice without an origin
  // (measure, output), and no choice to mark (date column, chart).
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

}  // namespace
}  // namespace ks::answer
