/*
 * Checks how a set of choices is turned into the chips that tell a person how their question was
 * read. Each test fills in Choices by hand, passes them with a vocabulary and the source name
 * "Shop" to Reading, and compares the kinds, labels, details and origins that come back. No
 * question is parsed here, so the expected wording depends only on the choices and the small sales
 * vocabulary. Chips are checked by position, so a chip added or moved shifts the indexes that
 * follow it.
 */
#include "answer/assembly/reading.h"

#include <gtest/gtest.h>

#include "sales_vocab.h"

namespace ks::answer {
namespace {

// Reduces the chips to their kinds, so one comparison pins both which chips appear and their
// order.
std::vector<std::string> Kinds(const std::vector<ReadChip>& chips) {
  std::vector<std::string> out;
  for (const ReadChip& chip : chips) out.push_back(chip.kind);
  return out;
}

TEST(Reading, EveryChoiceInOrderWithItsOrigin) {
  Vocab vocab = testing::SalesVocab();
  // Fills every kind of choice at once and mixes the origins (user, model, rule, default), so that
  // each chip kind appears and the origin wording can be compared.
  Choices choices{
      .table = "sales",
      .table_from = "model",
      .measures = {{.name = "Amount", .definition = "total of amount", .from = "user"}},
      .groupings = {{.column = "region", .from = "user"},
                    {.column = "order_date", .grain = "fy", .from = "default"}},
      .date_column = "order_date",
      .period =
          Period{
              .start = "2025-04-01", .end = "2025-07-01", .label = "Q1 FY 2025-26", .from = "user"},
      .compare =
          Period{
              .start = "2024-04-01", .end = "2024-07-01", .label = "Q1 FY 2024-25", .from = "user"},
      .filters = {{.column = "region", .op = "in", .values = {"North", "South"}, .from = "rule"}},
      .share_of = {{.column = "qty", .op = ">", .values = {2.5}, .from = "user"}},
      .sort = Sort{.column = "amount", .desc = true, .from = "user"},
      .top = Top{.n = 5, .asc = true, .from = "user"},
      .output = "ranking",
      .output_from = "user",
      .chart = "pie",
      .chart_from = "user"};
  std::vector<ReadChip> chips = Reading(choices, vocab, "Shop");
  // The order is fixed by Reading, not by the fields: top comes before sort here although Choices
  // lists sort first.
  EXPECT_EQ(Kinds(chips), (std::vector<std::string>{"source", "table", "measure", "grouping",
                                                    "grouping", "period", "compare", "filter",
                                                    "share_of", "top", "sort", "output", "chart"}));
  // The source chip has no origin among the choices, yet it reads as the user's.
  EXPECT_EQ(chips[0].from_label, "from your words");
  EXPECT_EQ(chips[1].label, "Sales");
  EXPECT_EQ(chips[1].detail, "sales");
  EXPECT_EQ(chips[1].from_label, "read by the AI model");
  EXPECT_EQ(chips[2].detail, "total of amount");
  EXPECT_EQ(chips[3].label, "By region");
  // A date grouping is named by its grain: order_date with "fy" becomes the financial year, and
  // the column name is dropped.
  EXPECT_EQ(chips[4].label, "By financial year");
  // The index counts within one kind of choice, not over all chips: this is chip 4 but the second
  // grouping, so 1.
  EXPECT_EQ(chips[4].index, 1);
  EXPECT_EQ(chips[5].label, "Q1 FY 2025-26");
  // rfind with position 0 tests for a prefix; the wording of the dates after it is left open.
  EXPECT_EQ(chips[5].detail.rfind("Using order date: ", 0), 0u) << chips[5].detail;
  EXPECT_EQ(chips[6].label, "Compared with Q1 FY 2024-25");
  // Several values of one filter are joined with "or", while listed columns are joined with "and".
  EXPECT_EQ(chips[7].label, "Region is North or South");
  EXPECT_EQ(chips[7].from_label, "a rule in the data dictionary");
  EXPECT_EQ(chips[8].label, "Share from qty is more than 2.5");
  // The direction picks the word: n = 5 with asc set gives "Bottom 5".
  EXPECT_EQ(chips[9].label, "Bottom 5");
  EXPECT_EQ(chips[10].label, "Sorted by amount, highest first");
  EXPECT_EQ(chips[11].label, "Ranking");
  EXPECT_EQ(chips[12].label, "Pie chart");
}

TEST(Reading, UsualChoicesWhenNothingWasSaid) {
  Vocab vocab = testing::SalesVocab();
  // Has neither a period nor a chart, yet both get a chip that says what happens by default.
  Choices choices{.table = "sales", .output = "number", .output_from = "oracle"};
  std::vector<ReadChip> chips = Reading(choices, vocab, "Shop");
  EXPECT_EQ(Kinds(chips),
            (std::vector<std::string>{"source", "table", "period", "output", "chart"}));
  EXPECT_EQ(chips[2].label, "All dates");
  EXPECT_EQ(chips[2].detail, "No period was mentioned");
  EXPECT_EQ(chips[2].from_label, "the usual choice");
  EXPECT_EQ(chips[3].from_label, "the usual choice");  // an origin outside the table
  EXPECT_EQ(chips[4].label, "Usual chart");

  // A list over a dated table with no date column chosen shows no period chip.
  Choices list{.table = "sales", .columns = {"invoice_no", "region"}, .output = "list"};
  chips = Reading(list, vocab, "Shop");
  EXPECT_EQ(Kinds(chips),
            (std::vector<std::string>{"source", "table", "columns", "output", "chart"}));
  EXPECT_EQ(chips[2].label, "Showing invoice no and region");
}

TEST(Reading, OneTableOrAnUnknownTableShowsNoTableChip) {
  VocabInputs in = testing::SalesInputs();
  // Drops the targets table and leaves sales alone. With a single table there is nothing to tell
  // apart, so the grouping follows the source chip directly at index 1.
  in.snapshot.catalog.tables.pop_back();
  Choices choices{.table = "sales",
                  .groupings = {{.column = "order_date", .grain = "quarter"}},
                  .output = "trend"};
  std::vector<ReadChip> chips = Reading(choices, BuildVocab(in), "Shop");
  EXPECT_EQ(chips[1].label, "By quarter (financial year)");
  // The vocabulary knows neither this table nor this column, so the label is made from the column
  // name itself, with the underscore turned into a space.
  Choices unknown{.table = "elsewhere", .groupings = {{.column = "sales_region"}}};
  chips = Reading(unknown, testing::SalesVocab(), "Shop");
  EXPECT_EQ(chips[1].label, "By sales region");
  // The ordered JSON type keeps keys in insertion order, which makes comparing the whole dumped
  // string reliable. No "detail" key is written for this chip.
  nlohmann::ordered_json json = chips[0];
  EXPECT_EQ(
      json.dump(),
      R"({"kind":"source","index":0,"label":"Shop","from":"user","from_label":"from your words"})");
}

}  // namespace
}  // namespace ks::answer
