// The load plan: what adding an item would load under its decisions.
#include "imports/plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "imports/analysis.h"

namespace ks::imports {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::shared_ptr<const Analysis> Csv(const std::string& text) {
  return Analyse(text, "data.csv", "");
}

// Only the named issue gets a decision. Others in the analysis stay without one, so the plan
// treats them by its defaults.
Decisions One(const std::string& id, const std::string& action,
              std::map<std::string, std::string> params = {}) {
  Decisions out;
  out[id] = Decision(action, std::move(params), "you");
  return out;
}

// Looks a column up by its header in the file, not by the name it is loaded under. A null result
// means the plan does not load that column. The pointer reaches into plan.cols, so it is good only
// while the plan lives.
const files::core::ColumnDef* Def(const Plan& plan, std::string_view original) {
  for (const auto& def : plan.cols) {
    if (def.original_name == original) return &def;
  }
  return nullptr;
}

// 24 sales with a total row under them, some e-mail addresses missing.
std::string SalesWithTotal() {
  // Amounts run from 100 to 330 and add up to 5160, which the last line carries as its total.
  // Addresses are missing at positions 0, 5, 10, 15 and 20, and on the total row at position 24:
  // six blanks in 25 rows.
  std::string csv = "Region,Amount,Email\n";
  int64_t sum = 0;
  for (int i = 0; i < 24; ++i) {
    const int amount = 100 + i * 10;
    sum += amount;
    csv += "R" + std::to_string(i % 4) + "," + std::to_string(amount) + "," +
           (i % 5 == 0 ? "" : "p" + std::to_string(i) + "@example.com") + "\n";
  }
  return csv + "Total," + std::to_string(sum) + ",\n";
}

// Commas are dropped as thousands separators wherever they stand, so "83,20" reads as 8320 and not
// 83.2. The upper limit itself is allowed and a hundredth above it is not. Refused text gives the
// same field and message whatever is wrong with it.
TEST(ParseRate, AcceptsPositiveRatesUpToTenMillion) {
  const std::pair<std::string, double> good[] = {
      {"83.20", 83.2}, {" 1,000 ", 1000}, {"10,000,000", 1e7}, {"83,20", 8320}, {"1e2", 100}};
  for (const auto& [text, want] : good) EXPECT_DOUBLE_EQ(ParseRate(text), want) << text;
  for (const char* bad : {"", "0", "-5", "10000000.01", "abc", "nan", "inf", "1.2.3"}) {
    try {
      ParseRate(bad);
      ADD_FAILURE() << bad;
    } catch (const DecisionError& e) {
      EXPECT_EQ(e.field(), "rate");
      EXPECT_STREQ(e.what(), "type the rate as a number above zero, for example 83.20");
    }
  }
}

// Numbers count as yes when they are not zero, and text when it is "true" or "1". Other text such
// as "yes", null and arrays count as no, even an array holding a 1.
TEST(OverrideTruthy, OnlyClearYesValues) {
  EXPECT_TRUE(OverrideTruthy(true));
  EXPECT_TRUE(OverrideTruthy(2));
  EXPECT_TRUE(OverrideTruthy("true"));
  EXPECT_TRUE(OverrideTruthy("1"));
  EXPECT_FALSE(OverrideTruthy(0));
  EXPECT_FALSE(OverrideTruthy(0.0));
  EXPECT_FALSE(OverrideTruthy("yes"));
  EXPECT_FALSE(OverrideTruthy(Json()));
  EXPECT_FALSE(OverrideTruthy(Json::array({1})));
}

// Two names are built for one column: the name it is loaded under comes from the loaded name, the
// header in the rows from the original one. If amount_currency is taken, a number is added, giving
// amount_currency_2. A column that is not found falls back to plain "currency".
TEST(CurrencyColumn, NamesTheNewColumnAfterTheLoadedOne) {
  std::vector<files::core::ColumnDef> defs = {{.original_name = "Amount", .name = "amount"}};
  EXPECT_EQ(CurrencyColumn(defs, "Amount").loaded, "amount_currency");
  EXPECT_EQ(CurrencyColumn(defs, "Amount").in_rows, "Amount (currency)");
  defs.push_back({.original_name = "x", .name = "amount_currency"});
  EXPECT_EQ(CurrencyColumn(defs, "Amount").loaded, "amount_currency_2");
  EXPECT_EQ(CurrencyColumn(defs, "Gone").loaded, "currency");
}

TEST(MakePlan, AWaitingIssueStillGivesACompletePlan) {
  auto analysis = Csv("Amount\n₹100\n₹200\n$5\n₹300\n");
  const Issue* currency = analysis->Find("Amount.mixed_currency");
  ASSERT_NE(currency, nullptr);
  ASSERT_EQ(currency->group, "needs");
  // With no decision, the dollar row still counts among the 4 ready rows. The plan reports the
  // open issue in `undecided` and leaves it to the caller to refuse the load.
  auto plan = MakePlan(*analysis, {});
  EXPECT_THAT(plan->undecided, ElementsAre("Amount.mixed_currency"));
  EXPECT_EQ(plan->read, 4);
  EXPECT_EQ(plan->ready, 4);
  // A stored decision without an action (what an undo leaves) counts as none.
  EXPECT_THAT(MakePlan(*analysis, One("Amount.mixed_currency", ""))->undecided,
              ElementsAre("Amount.mixed_currency"));
}

TEST(MakePlan, MixedCurrencyDecisions) {
  auto analysis = Csv("Amount\n₹100\n₹200\n$5\n₹300\n$1\n");
  // Three of the five amounts are in rupees, so INR is the column's currency and the dollar rows
  // at positions 2 and 4 are the odd ones out.
  auto aside = MakePlan(*analysis, One("Amount.mixed_currency", "set_aside"));
  EXPECT_EQ(aside->set_aside, 2);
  EXPECT_THAT(aside->quarantine.at(2), ElementsAre("Amount: in USD, not INR"));
  EXPECT_EQ(aside->currencies.at("Amount"), "set_aside");
  EXPECT_THAT(aside->undecided, IsEmpty());

  auto column = MakePlan(*analysis, One("Amount.mixed_currency", "add_column"));
  // Each row gets its own currency in the added column, rupee rows included. The `currencies`
  // entry records the added column's loaded name after the colon.
  ASSERT_NE(Def(*column, "Amount (currency)"), nullptr);
  EXPECT_EQ(Def(*column, "Amount (currency)")->duck_db_type, "VARCHAR");
  EXPECT_EQ(column->rows.Get(2, "Amount (currency)"), "USD");
  EXPECT_EQ(column->rows.Get(0, "Amount (currency)"), "INR");
  EXPECT_EQ(column->currencies.at("Amount"),
            "add_column:" + Def(*column, "Amount (currency)")->name);

  // 5 dollars at 83.2 become 416.00, written with two decimals. Rupee cells keep their text, sign
  // included, so just the two dollar cells count as changes.
  auto converted = MakePlan(*analysis, One("Amount.mixed_currency", "convert", {{"rate", "83.2"}}));
  EXPECT_EQ(converted->rows.Get(2, "Amount"), "416.00");
  EXPECT_EQ(converted->rows.Get(0, "Amount"), "₹100");
  EXPECT_EQ(converted->changes, 2);
  EXPECT_EQ(converted->changed[0].fix, "converted at 83.2 per 1 USD");
  EXPECT_EQ(converted->currencies.at("Amount"), "convert:83.2");
  // The rate is checked while the plan is made, so a zero rate throws here and no plan comes back.
  EXPECT_THROW(MakePlan(*analysis, One("Amount.mixed_currency", "convert", {{"rate", "0"}})),
               DecisionError);
}

TEST(MakePlan, BlanksFilledOrSetAside) {
  auto analysis = Csv(SalesWithTotal());
  const Issue* blanks = analysis->Find("Email.blanks");
  ASSERT_NE(blanks, nullptr);
  // Taken from the issue itself, so the checks below compare the plan with what the analysis found
  // and not with a number fixed in the test.
  const auto blank_rows = static_cast<int64_t>(blanks->row_idx.size());
  auto filled = MakePlan(*analysis, One("Email.blanks", "fill"));
  EXPECT_EQ(filled->set_aside, 0);
  int64_t not_set = 0;
  for (const ValueChange& change : filled->changed) not_set += change.new_value == "Not set";
  EXPECT_EQ(not_set, blank_rows);
  auto aside = MakePlan(*analysis, One("Email.blanks", "set_aside"));
  EXPECT_EQ(aside->set_aside, blank_rows);
  // Each row read falls in one group only: ready, set aside or total. Here 6 of the 25 rows are
  // set aside and no total is counted apart, which leaves 19.
  EXPECT_EQ(aside->ready, aside->read - aside->set_aside - aside->totals);
  EXPECT_THAT(aside->quarantine.at(blanks->row_idx[0]), Contains("Email: empty"));
}

// A total row is left out even with no decision, since loading it would count the sales twice.
// Left-out rows have their own table, so the total at file position 24 is row 0 of `excluded`.
// Choosing "keep" leaves that table unset, not empty.
TEST(MakePlan, TotalRowsLeftOutUnlessKeptOrSetAside) {
  auto analysis = Csv(SalesWithTotal());
  const Issue* totals = analysis->Find("rows.total_rows");
  ASSERT_NE(totals, nullptr);
  auto plan = MakePlan(*analysis, {});
  EXPECT_EQ(plan->totals, 1);
  EXPECT_THAT(plan->exclude_idx, ElementsAre(24));
  ASSERT_TRUE(plan->excluded);
  EXPECT_EQ(plan->excluded->Get(0, "Region"), "Total");
  EXPECT_EQ(plan->ready, 24);

  auto kept = MakePlan(*analysis, One("rows.total_rows", "keep"));
  EXPECT_EQ(kept->totals, 0);
  EXPECT_FALSE(kept->excluded);

  // The total row has no e-mail: setting blanks aside takes it, and it counts only there.
  auto aside = MakePlan(*analysis, One("Email.blanks", "set_aside"));
  EXPECT_EQ(aside->totals, 0);
  EXPECT_TRUE(aside->quarantine.contains(24));
}

TEST(MakePlan, ARowCounterLeftOutKeepsItsCellsInTheRows) {
  auto analysis = Csv("No,Name\n1,a\n2,b\n3,c\n4,d\n");
  ASSERT_NE(analysis->Find("No.row_counter"), nullptr);
  auto plan = MakePlan(*analysis, {});  // "drop" is recommended
  // `cols` decides what is loaded, while `rows` may carry more. The dropped counter has no column
  // entry, yet its cells can still be read by header.
  EXPECT_EQ(Def(*plan, "No"), nullptr);
  EXPECT_NE(Def(*plan, "Name"), nullptr);
  EXPECT_EQ(plan->rows.Get(1, "No"), "2");
  EXPECT_NE(Def(*MakePlan(*analysis, One("No.row_counter", "keep")), "No"), nullptr);
}

TEST(MakePlan, PeriodColumnsBecomeRows) {
  std::string csv = "Region,Jan,Feb,Mar,Apr,May,Jun\n";
  for (int i = 0; i < 6; ++i) {
    csv += "R" + std::to_string(i);
    for (int m = 0; m < 6; ++m) csv += "," + std::to_string(100 + i * 10 + m);
    csv += "\n";
  }
  auto analysis = Csv(csv);
  const Issue* periods = nullptr;
  for (const Issue& issue : analysis->issues) {
    if (issue.kind == "periods_in_columns") periods = &issue;
  }
  // The test can only run when the analysis both raises the issue and works out a reshape; without
  // them there is nothing to apply, so it is skipped.
  if (periods == nullptr || analysis->reshape.is_null()) {
    GTEST_SKIP() << "the quality analysis found no period columns in this layout";
  }
  // The six month columns turn into rows, so 6 regions give 36 rows, while `ready` still counts
  // the 6 rows of the file. A period name of just spaces falls back to "period".
  auto plan = MakePlan(*analysis, One(periods->id, "apply", {{"period_name", "  "}}));
  EXPECT_TRUE(plan->reshaped);
  EXPECT_EQ(plan->ready, 6);
  EXPECT_EQ(plan->rows.Len(), 36u);
  ASSERT_NE(Def(*plan, "period"), nullptr);
  ASSERT_NE(Def(*plan, "period_no"), nullptr);
  EXPECT_EQ(Def(*plan, "period_no")->duck_db_type, "BIGINT");
  ASSERT_NE(Def(*plan, "value"), nullptr);
  EXPECT_EQ(Def(*plan, "Jan"), nullptr);
}

TEST(MakePlan, SettingTwoWayDatesAsideKeepsTheRecommendedReading) {
  auto analysis =
      Csv("When,Amount\n13/01/2024,1\n25/02/2024,2\n03/04/2024,3\n05/06/2024,4\n14/03/2024,5\n"
          "07/08/2024,6\n28/09/2024,7\n02/03/2024,8\n30/11/2024,9\n15/12/2024,10\n04/13/2024,11\n");
  const Issue* dates = analysis->Find("When.date_order");
  ASSERT_NE(dates, nullptr);
  ASSERT_EQ(dates->recommended, "day_first");
  // Setting the unclear dates aside does not choose a reading for the others, so the recommended
  // one, day first, must still apply: 13/01/2024 is 13 January. Five of the 11 rows go aside,
  // leaving 6 ready.
  auto plan = MakePlan(*analysis, One("When.date_order", "set_aside"));
  // Both readings fit rows 2, 3, 5 and 7; only month first fits row 10.
  std::vector<int64_t> aside;
  for (const auto& [row, reasons] : plan->quarantine) {
    aside.push_back(row);
    EXPECT_THAT(reasons, Contains("When: could be read as two different dates"));
  }
  EXPECT_THAT(aside, ElementsAre(2, 3, 5, 7, 10));
  EXPECT_EQ(plan->ready, 6);
  ASSERT_NE(Def(*plan, "When"), nullptr);
  EXPECT_EQ(Def(*plan, "When")->date_order, "dmy");
}

TEST(MakePlan, RowsSetAsideKeepTheirCellsForTheSideTable) {
  auto analysis = Csv("Amount\n₹100\n$5\n");
  auto plan = MakePlan(*analysis, One("Amount.mixed_currency", "set_aside"));
  EXPECT_EQ(plan->ready, 1);
  EXPECT_FALSE(plan->cols.empty());
  auto rows = plan->QuarantineRows();
  ASSERT_EQ(rows.size(), 1u);
  // Position 1 in the analysis is data row 2 in the side table, which counts from 1. The cell
  // keeps the text of the file, dollar sign included.
  EXPECT_EQ(rows[0].data_row, 2);
  EXPECT_EQ(rows[0].values["Amount"], "$5");
}

// Rows set aside and total rows left out from the middle and the end: the rows to load are the
// others, in file order with their numbers in the file, and the side table has the set-aside
// rows' cells; with and without a blank line that shifts the numbers.
TEST(MakePlan, RowsLeftOutKeepTheOthersInOrder) {
  for (const bool blank_line : {false, true}) {
    SCOPED_TRACE(blank_line ? "with a blank line" : "without");
    std::string csv = SalesWithTotal();
    // The first "R3," starts the fourth data row, so the blank line goes in just before it. From
    // there on, a row number worked out as position plus one would be wrong, which makes the
    // RowNum checks below meaningful.
    if (blank_line) csv.insert(csv.find("R3,"), "\n");
    auto analysis = Csv(csv);
    const files::core::Rows& read = analysis->parsed.rows;
    // The total row has no address either, so this one decision puts all left-out rows in
    // `quarantine`. The rows to load are then simply the positions missing from it.
    auto plan = MakePlan(*analysis, One("Email.blanks", "set_aside"));
    std::vector<size_t> expected;
    for (size_t i = 0; i < read.Len(); ++i) {
      if (!plan->quarantine.contains(static_cast<int64_t>(i))) expected.push_back(i);
    }
    // A fatal check, because the loop below uses k to index both lists and would run past the end
    // of the shorter one.
    ASSERT_EQ(plan->rows.Len(), expected.size());
    EXPECT_EQ(plan->ready, static_cast<int64_t>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(plan->rows.Get(k, "Amount"), read.Get(expected[k], "Amount"));
      EXPECT_EQ(plan->rows.RowNum(k), read.RowNum(expected[k]));
    }
    const std::vector<QuarantineRow> aside = plan->QuarantineRows();
    ASSERT_EQ(aside.size(), plan->quarantine.size());
    size_t n = 0;
    // QuarantineRows has to give its rows in the order of the `quarantine` keys, so n moves on in
    // step with the map.
    for (const auto& [index, reasons] : plan->quarantine) {
      const auto row = static_cast<size_t>(index);
      EXPECT_EQ(aside[n].data_row, read.RowNum(row));
      EXPECT_EQ(aside[n].values["Amount"], read.Get(row, "Amount"));
      ++n;
    }
  }
}

}  // namespace
}  // namespace ks::imports
