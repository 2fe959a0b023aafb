/*
 * Checks relations between columns: one column being the product of two others, and one date never
 * coming after another. ProductFile and SequenceFile generate data that keeps a relation except on
 * a chosen number of leading rows, and their Run hands profile, columns, internals, measures and
 * row count to CrossColumnChecks. The numbers or dates sit in the internals and the types in the
 * profile, both keyed by column name, so a column needs both to take part. A relation is reported
 * when it holds on nearly all rows but not on every one.
 */
#include <gtest/gtest.h>

#include "file_checks_fixture.h"
#include "files/quality/checks.h"

namespace ks::files::quality {
namespace {

using testing::DatesOf;
using testing::ExampleRows;
using testing::Guesses;
using testing::NumbersOf;

// The defaults describe an ordinary measure. Lowering `distinct` to 2 makes it a flag and setting
// `code` makes it code-like, and either one rules the column out.
Json NumberColumn(double distinct = 50, bool code = false) {
  return {{"type", "DOUBLE"}, {"distinct", distinct}, {"looks_like_code", code}};
}

// Qty, Rate and Amount over `n` rows, Amount = Qty × Rate except on the
// rows `broken` lists, where it is 100 more.
struct ProductFile {
  std::vector<core::ColumnGuess> columns = Guesses({"Qty", "Rate", "Amount"});
  Json profile = {{"rows", 0}, {"columns", Json::object()}};
  Internals internals;
  std::vector<std::string> measures;
  int64_t total_rows;

  // The row count is kept beside the data, so a test that replaces the columns has to set it
  // again.
  ProductFile(size_t n, size_t broken) : total_rows(static_cast<int64_t>(n)) {
    std::vector<double> qty, rate, amount;
    for (size_t row = 0; row < n; ++row) {
      // Quantities cycle through 1 to 7 and rates through 2 to 4 in steps of 0.5.
      qty.push_back(static_cast<double>(1 + row % 7));
      rate.push_back(2 + static_cast<double>(row % 5) * 0.5);
      // The largest true product is 7 × 4 = 28, so adding 100 puts a row far outside any rounding
      // tolerance.
      amount.push_back(qty.back() * rate.back() + (row < broken ? 100 : 0));
    }
    internals.numbers["Qty"] = NumbersOf(qty);
    internals.numbers["Rate"] = NumbersOf(rate);
    internals.numbers["Amount"] = NumbersOf(amount);
    for (const char* name : {"Qty", "Rate", "Amount"}) profile["columns"][name] = NumberColumn();
  }
  // Overwrites one row in all three columns; `row` counts from 0, while issues report rows from 1.
  void Set(size_t row, double qty, double rate, double amount) {
    internals.numbers["Qty"].v[row] = qty;
    internals.numbers["Rate"].v[row] = rate;
    internals.numbers["Amount"].v[row] = amount;
  }
  Issues Run() const {
    return CrossColumnChecks({profile, columns, internals, measures, total_rows});
  }
};

TEST(CrossColumnChecks, ProductHeldOnNearlyEveryRow) {
  struct Case {
    size_t rows, broken;
    bool raised;
  } cases[] = {{1000, 50, true}, {1000, 110, false}, {150, 5, false}};
  for (const Case& c : cases) {
    // With 50 of 1,000 rows broken the product holds on 95% and is reported; with 110 it holds on
    // 89% and is taken as no relation. In the third case 145 of 150 rows is nearly 97%, so it is
    // the small number of rows that prevents an issue.
    const Issues issues = ProductFile(c.rows, c.broken).Run();
    ASSERT_EQ(issues.size(), c.raised ? 1u : 0u) << c.rows << "/" << c.broken;
    if (!c.raised) continue;
    const Json& j = issues[0].j;
    EXPECT_EQ(j["id"], "Amount.product");
    EXPECT_EQ(j["kind"], "cross_column");
    EXPECT_EQ(j["column"], "Amount");
    EXPECT_EQ(j["rows"], 50);
    EXPECT_EQ(j["title"], "Qty × Rate ≠ Amount in 50 rows");
    EXPECT_EQ(j["detail"], "In 95% of rows Amount equals Qty × Rate; in these it does not.");
    // The first 50 rows are broken, and the examples stop at five.
    EXPECT_EQ(ExampleRows(j), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(j["fix"]["recommended"], "keep");
    EXPECT_EQ(j["fix"]["options"], Json::parse(R"j([
      {"action": "keep", "label": "Load them and let me check", "effect": "no change"},
      {"action": "quarantine", "label": "Set these rows aside", "effect": "rows set aside"}])j"));
  }
}

// A row is off when the difference exceeds both 0.51 and about 1% of the amount. For 10.6 against
// 10 the gap of 0.6 is above both limits; for 1009 against 1000 the gap of 9 is above 0.51 but
// within 1%, so the row passes, and with 1011 the gap of 11 does not.
TEST(CrossColumnChecks, ToleranceAndExampleText) {
  struct Case {
    double qty, rate, amount;
    bool marked;
  } cases[] = {
      {10.5, 1, 10, false},                           // within 0.51
      {10.6, 1, 10, true},   {1009, 1, 1000, false},  // within 1%
      {1011, 1, 1000, true}, {1, 0.5, 0, false},      // 0.5 from a zero product
      {1, 1, 0, true},
  };
  for (const Case& c : cases) {
    ProductFile file(1000, 0);
    // All other rows keep the relation, so an issue can come from this row alone.
    file.Set(4, c.qty, c.rate, c.amount);
    const Issues issues = file.Run();
    ASSERT_EQ(issues.size(), c.marked ? 1u : 0u) << c.qty << " × " << c.rate << " / " << c.amount;
    if (c.marked) {
      // Index 4 in the data is reported as row 5.
      EXPECT_EQ(ExampleRows(issues[0].j), std::vector<int64_t>{5});
    }
  }
  ProductFile file(1000, 0);
  // 12 × 3.5 is 42, which is 2 away from 40 and so beyond both limits.
  file.Set(4, 12, 3.5, 40);
  const Json j = file.Run().at(0).j;
  EXPECT_EQ(j["title"], "Qty × Rate ≠ Amount in 1 rows");
  // The computed product is shown with two decimals, the cell values with one.
  EXPECT_EQ(j["examples"][0]["value"], "12.0 × 3.5 = 42.00, Amount = 40.0");
}

TEST(CrossColumnChecks, WhichColumnsMayHoldAProduct) {
  // A relation kept on every row raises nothing.
  EXPECT_TRUE(ProductFile(1000, 0).Run().empty());
  // A flag or a code-like column is never a candidate.
  for (const Json& rate : {NumberColumn(2), NumberColumn(50, true), Json{{"type", "VARCHAR"}}}) {
    // The data would raise an issue with the default profile, so an empty result shows that the
    // changed Rate entry took the column out.
    ProductFile file(1000, 50);
    file.profile["columns"]["Rate"] = rate;
    EXPECT_TRUE(file.Run().empty()) << rate.dump();
  }
  // The relation is reported once, in its best-fitting arrangement, whatever
  // the column order.
  ProductFile file(1000, 50);
  // With Rate listed before Qty the factors in the title change places; the product column and the
  // row count stay the same.
  file.columns = Guesses({"Amount", "Rate", "Qty"});
  const Issues issues = file.Run();
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].j["title"], "Rate × Qty ≠ Amount in 50 rows");
  // A measure gives the impact of the marked rows.
  file.measures = {"Amount"};
  // The impact was not set up in the earlier runs; naming the measure is enough for the check to
  // weigh the marked rows with it.
  EXPECT_EQ(file.Run().at(0).j["impact"]["measure"], "Amount");
}

TEST(CrossColumnChecks, AtMostThreeRelations) {
  // X1 × Xk = Pk for k = 2..5; P2 holds on every row, the others break on
  // their first 10 rows. P2 is accepted silently and counts toward the three,
  // so P5 is never looked at.
  const size_t n = 500;
  // Starts from an empty file and replaces the row count, columns and numbers, reusing just the
  // structure and Run.
  ProductFile file(0, 0);
  file.total_rows = static_cast<int64_t>(n);
  file.columns = Guesses({"X1", "X2", "X3", "X4", "X5", "P2", "P3", "P4", "P5"});
  file.internals.numbers.clear();
  // Index 0 is a filler so that k can index the array directly.
  const int primes[] = {0, 3, 5, 7, 11, 13};
  for (int k = 1; k <= 5; ++k) {
    std::vector<double> x;
    // No multiplier here is a multiple of 17, so each X column runs through the values 2 to 18,
    // each in a different order, and the columns do not stand in for one another.
    for (size_t row = 0; row < n; ++row) x.push_back(2 + static_cast<double>(row * primes[k] % 17));
    file.internals.numbers["X" + std::to_string(k)] = NumbersOf(x);
  }
  for (int k = 2; k <= 5; ++k) {
    std::vector<double> p;
    for (size_t row = 0; row < n; ++row) {
      const double product = file.internals.numbers["X1"].v[row] *
                             file.internals.numbers["X" + std::to_string(k)].v[row];
      // The largest product is 18 × 18 = 324, so adding 1000 clearly breaks a row. Ten broken rows
      // in 500 leave the relation holding on 98%.
      p.push_back(product + (k != 2 && row < 10 ? 1000 : 0));
    }
    file.internals.numbers["P" + std::to_string(k)] = NumbersOf(p);
  }
  // Each column also needs a profile entry marking it as numeric, or it would not be considered as
  // a factor or product.
  for (const core::ColumnGuess& guess : file.columns) {
    file.profile["columns"][guess.original_name] = NumberColumn();
  }
  std::vector<std::string> titles;
  for (const IssueRec& rec : file.Run()) titles.push_back(rec.j["title"]);
  // P2 is absent because it has no broken rows and P5 because the limit was reached first.
  EXPECT_EQ(titles,
            (std::vector<std::string>{"X1 × X3 ≠ P3 in 10 rows", "X1 × X4 ≠ P4 in 10 rows"}));
}

// Order Date and Delivery Date over 1,000 rows; on the first `late` rows the
// order comes a day after the delivery.
struct SequenceFile {
  std::vector<core::ColumnGuess> columns = Guesses({"Order Date", "Delivery Date"});
  Json profile = {
      {"columns", {{"Order Date", {{"type", "DATE"}}}, {"Delivery Date", {{"type", "DATE"}}}}}};
  Internals internals;
  std::vector<std::string> measures;

  SequenceFile(size_t n, size_t late) {
    std::vector<core::Date> ordered, delivered;
    for (size_t row = 0; row < n; ++row) {
      // On rows that keep the order both dates are 10 May, so the check has to accept equal dates
      // as being in order.
      ordered.push_back({2024, 5, row < late ? 11 : 10});
      delivered.push_back({2024, 5, 10});
    }
    internals.dates["Order Date"] = DatesOf(ordered);
    internals.dates["Delivery Date"] = DatesOf(delivered);
  }
  Issues Run() const {
    return CrossColumnChecks(
        {profile, columns, internals, measures, static_cast<int64_t>(internals.rows->Len())});
  }
};

// Read the other way round, Delivery Date comes on or before Order Date on all 1,000 rows, late
// ones included, so the reversed pair has no broken row to report.
TEST(CrossColumnChecks, DateSequences) {
  EXPECT_TRUE(SequenceFile(1000, 0).Run().empty());
  EXPECT_TRUE(SequenceFile(150, 2).Run().empty());
  EXPECT_TRUE(SequenceFile(1000, 60).Run().empty());  // only 94% in order
  const Issues issues = SequenceFile(1000, 10).Run();
  ASSERT_EQ(issues.size(), 1u);  // the reversed pair raises nothing
  const Json& j = issues[0].j;
  EXPECT_EQ(j["id"], "Order Date.Delivery Date.sequence");
  EXPECT_EQ(j["kind"], "date_sequence");
  EXPECT_EQ(j["column"], "Order Date");
  EXPECT_EQ(j["rows"], 10);
  EXPECT_EQ(j["title"], "Order Date is after Delivery Date in 10 rows");
  EXPECT_EQ(j["detail"], "In 99% of rows Order Date comes on or before Delivery Date.");
  // Dates are written as year-month-day with ">" between them, showing how the row breaks the
  // order.
  EXPECT_EQ(j["examples"][0], Json::parse(R"({"row": 1, "value": "2024-05-11 > 2024-05-10"})"));
  EXPECT_EQ(j["examples"].size(), 5u);
  EXPECT_EQ(j["fix"]["recommended"], "keep");
  // The examples stop at five, but the mask marks all ten rows, so setting them aside would reach
  // each one.
  EXPECT_EQ(std::count(issues[0].mask.begin(), issues[0].mask.end(), true), 10);
}

}  // namespace
}  // namespace ks::files::quality
