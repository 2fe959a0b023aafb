// Everyday business questions read past the words they add that no reading needs: adverbs of
// state ("still pending", "actually spend") and the verb by which the table's one kind of record
// comes about ("joined", "filed", "claimed"). A verb of records over a table with two dates
// picks one of them, and one that names another column ("joined conference") asks of it, so
// there the question stays unread. Also the figures business files head by their unit or by
// "unit": a time taken ("Resolution Hours") is "the resolution time", and a cost per unit is
// ranked by its extreme, never added up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::FileVocab;
using testing::ParseOnJune15;
using testing::PeriodText;

// Built on the first call and kept until the program ends, so the tests that take the reference
// share one table. The 260 distinct tickets over 260 rows make a count of rows a count of tickets,
// which is why the questions below expect count(*).
const Vocab& IdleTickets() {
  // The questions find their filters in these samples, and the expected texts repeat a sample's
  // own spelling: "status = pending" is in lower case because the sample is, though "Open" and
  // "Closed" beside it are not. Respelling a sample means changing the cases that name it.
  static const Vocab kTickets = FileVocab(R"({"ref": "tickets", "rows": 260, "columns": [
      {"name": "ticket", "kind": "text", "role": "id", "distinct": 260,
       "samples": ["TCK-5001", "TCK-5002"]},
      {"name": "opened", "kind": "date", "samples": ["2024-01-01", "2024-02-03"]},
      {"name": "priority", "kind": "text", "role": "grouping", "samples": ["High", "Medium", "Low"]},
      {"name": "status", "kind": "text", "role": "grouping", "samples": ["Open", "pending", "Closed"]},
      {"name": "channel", "kind": "text", "role": "grouping", "samples": ["Email", "Phone", "Chat"]},
      {"name": "resolution_hours", "kind": "number", "samples": ["3.5", "41.2"]}]})",
                                          1);
  return kTickets;
}

// Claims of 22 employees over 200 rows, so an employee has many rows and money has to be added up
// to rank them. It holds one date and one figure, which leaves "filed" and "the most money" a
// single column each to be read on.
const Vocab& IdleClaims() {
  // The amount is marked as the main measure and as money. The questions about the largest and the
  // smallest claim name no column, so they have only such marks to go by.
  static const Vocab kClaims = FileVocab(R"({"ref": "expense_claims", "rows": 200, "columns": [
      {"name": "claim_id", "kind": "text", "role": "id", "samples": ["EXP-0001", "EXP-0002"]},
      {"name": "employee", "kind": "text", "distinct": 22, "samples": ["Karen Lopez", "Raj Patel"]},
      {"name": "claim_date", "kind": "date", "samples": ["2024-01-08", "2024-05-17"]},
      {"name": "expense_category", "kind": "text", "role": "grouping",
       "samples": ["Travel", "Meals", "Lodging"]},
      {"name": "amount_usd", "kind": "number", "role": "measure", "is_main": true,
       "format": "money", "samples": ["306.40", "85.10"]}]})",
                                         2);
  return kClaims;
}

// Two dates: a verb of records coming about may mean either.
const Vocab& IdleRoster() {
  // Each of the 150 rows has its own full_name, so grouping by name gives one row a group. The
  // salary has no role and no money format, unlike the amount of the claims, so the questions of
  // pay must find it by its name alone.
  static const Vocab kRoster = FileVocab(R"({"ref": "roster", "rows": 150, "columns": [
      {"name": "employee_id", "kind": "text", "role": "id", "distinct": 150, "samples": ["E1001"]},
      {"name": "full_name", "kind": "text", "distinct": 150, "samples": ["Carol Jackson"]},
      {"name": "department", "kind": "text", "role": "grouping", "samples": ["Sales", "HR"]},
      {"name": "hire_date", "kind": "date", "samples": ["2017-10-05", "2021-03-01"]},
      {"name": "exit_date", "kind": "date", "samples": ["2022-06-30"]},
      {"name": "salary", "kind": "number", "samples": ["60000", "98000"]}]})",
                                         3);
  return kRoster;
}

// Each product kept in two warehouses at its own cost.
const Vocab& IdleStock() {
  // With 56 rows for 28 products, a product name does not pick out one row, and each figure needs
  // an aggregate per product. Neither number is marked as the main one, so the words of the
  // question must lead to the right column.
  static const Vocab kStock = FileVocab(R"({"ref": "inventory", "rows": 56, "columns": [
      {"name": "product_name", "kind": "text", "distinct": 28,
       "samples": ["Hex Bolt M8", "Claw Hammer", "Utility Knife"]},
      {"name": "warehouse", "kind": "text", "role": "grouping", "samples": ["Main", "North Depot"]},
      {"name": "qty_on_hand", "kind": "number", "samples": ["140", "12"]},
      {"name": "unit_cost", "kind": "number", "samples": ["79.44", "2.25"]}]})",
                                        4);
  return kStock;
}

// Sets one word that may be dropped against one that may not. "Still" changes nothing about which
// tickets are counted, but "after escalation" would, and the table has nothing to read it on.
TEST(IdleWords, AdverbsOfStateAreReadPast) {
  // Both cases expect the same measure and filter and differ in complete alone: a reading keeps
  // what it understood, and the flag says whether the whole question was covered. The fields are
  // set by designated initializers, so they must follow the order in which the struct declares
  // them.
  ExpectReadings(IdleTickets(),
                 {
                     {.question = "how many tickets are still pending?",
                      .table = "tickets",
                      .measures = {"count(*)"},
                      .filters = {"status = pending"},
                      .complete = true},
                     // Another word left unread keeps the question unread as a whole.
                     {.question = "how many tickets are still pending after escalation?",
                      .table = "tickets",
                      .measures = {"count(*)"},
                      .filters = {"status = pending"},
                      .complete = false},
                 });
}

// The verb is read only when the table leaves one meaning for it. The claims show it accepted
// twice, once with a period and once in a ranking; the three tables after them each take away one
// condition, and the same kind of question must then stay incomplete.
TEST(IdleWords, VerbOfRecordsComingAboutOverOneDate) {
  // No column is called "filed". The word stands for a claim coming about, and claim_date, the
  // only date, takes the month.
  const Parsed filed = ParseOnJune15(IdleClaims(), "how many claims were filed in May 2024?");
  // A failed ASSERT leaves the whole test at once, so the choices of an incomplete reading are not
  // compared below; the JSON printed shows how far the reading got.
  ASSERT_TRUE(filed.complete) << filed.Json().dump();
  EXPECT_EQ(testing::MeasureTexts(filed.choices), std::vector<std::string>{"count(*)"});
  // The end of a period is the first day after it: a claim of 31 May 2024 is inside and one of 1
  // June is not.
  EXPECT_EQ(PeriodText(filed.choices.period), "2024-05-01..2024-06-01");

  // Here the verb stands between the one who claimed and the figure. It must not be taken for a
  // filter or for a count of claims, since "the most money" already names what is ranked.
  const Parsed claimed = ParseOnJune15(IdleClaims(), "which employee claimed the most money?");
  ASSERT_TRUE(claimed.complete) << claimed.Json().dump();
  // A sum and not a maximum, because the claims of one employee belong together: someone with
  // claims of 306.40 and 85.10 ranks by 391.50.
  EXPECT_EQ(testing::MeasureTexts(claimed.choices), std::vector<std::string>{"sum(amount_usd)"});
  EXPECT_EQ(testing::GroupingTexts(claimed.choices), std::vector<std::string>{"employee"});
  // One group from the top, largest first; the smallest would read "1 asc".
  EXPECT_EQ(testing::TopText(claimed.choices), "1");

  // Joined may be read on the hire date or the exit date: left unread.
  const Parsed joined = ParseOnJune15(IdleRoster(), "how many employees joined after 2020?");
  // The two dates give different counts. Someone hired on 2017-10-05 who left on 2022-06-30 falls
  // after 2020 by the exit date but not by the hire date.
  EXPECT_FALSE(joined.complete) << joined.Json().dump();
  // A column named for the verb holds when each member joined: "after 1990" is of it.
  const Vocab members = FileVocab(R"({"ref": "members", "rows": 12, "columns": [
      {"name": "institution", "kind": "text", "distinct": 12, "samples": ["Harbour College"]},
      {"name": "founded", "kind": "number", "samples": ["1890", "1952"]},
      {"name": "joined conference", "kind": "text", "samples": ["1965", "1946*"]}]})",
                                  5);
  // The year joined is kept as text, with samples such as "1946*", while founded is a plain
  // number. Putting "after 1990" on founded would give a complete reading that counts colleges by
  // the year they were founded, and this check rejects it.
  EXPECT_FALSE(ParseOnJune15(members, "how many colleges joined after 1990?").complete);
  // The one date is of another event: joining in 2010 is no birth in 2010.
  const Vocab players = FileVocab(R"({"ref": "players", "rows": 40, "columns": [
      {"name": "player", "kind": "text", "distinct": 40, "samples": ["Ann Lee"]},
      {"name": "date_of_birth", "kind": "date", "samples": ["1990-04-02", "2010-06-01"]},
      {"name": "goals", "kind": "number", "samples": ["3", "12"]}]})",
                                  9);
  // A single date is therefore not enough; it must also be able to date the verb. Otherwise a
  // player born on 2010-06-01 would be counted as joining in 2010.
  EXPECT_FALSE(ParseOnJune15(players, "how many players joined in 2010?").complete);
}

// The aggregate and the direction of the ranking have to turn together: "highest" takes max with
// the largest first, "lowest" takes min with the smallest first.
TEST(UnitFigures, CostOfOneUnitIsRankedByItsExtreme) {
  // A product with 140 in one warehouse and 12 in the other ranks by 152 on hand. One that costs
  // 79.44 in one and 2.25 in the other ranks by 79.44 when the highest is asked and by 2.25 when
  // the lowest is; the sum, 81.69, is the cost of nothing.
  ExpectReadings(IdleStock(), {
                                  {.question = "which product has the highest unit cost?",
                                   .table = "inventory",
                                   .measures = {"max(unit_cost)"},
                                   .groupings = {"product_name"},
                                   .complete = true,
                                   .top = "1"},
                                  {.question = "which product has the lowest unit cost?",
                                   .table = "inventory",
                                   .measures = {"min(unit_cost)"},
                                   .groupings = {"product_name"},
                                   .complete = true,
                                   .top = "1 asc"},
                                  // A count of units still adds up over a product's rows.
                                  {.question = "which product has the highest qty on hand?",
                                   .table = "inventory",
                                   .measures = {"sum(qty_on_hand)"},
                                   .groupings = {"product_name"},
                                   .complete = true,
                                   .top = "1"},
                              });
}

// Neither question says "hours" and no column says "time", so "resolution time" has to meet
// resolution_hours through the unit in its name.
TEST(TimeTakenNames, TimeTakenIsTheFigureHeadedByItsUnit) {
  // The two cases also differ in how the filter is said. "High priority" names its column beside
  // the value, while "phone" names only the value and has to be found among the samples of
  // channel. The statistic is the one the question says, median or average.
  ExpectReadings(IdleTickets(),
                 {
                     {.question = "what was the median resolution time for high priority tickets?",
                      .table = "tickets",
                      .measures = {"median(resolution_hours)"},
                      .filters = {"priority = High"},
                      .complete = true},
                     {.question = "what is the average resolution time for phone tickets?",
                      .table = "tickets",
                      .measures = {"avg(resolution_hours)"},
                      .filters = {"channel = Phone"},
                      .complete = true},
                 });
}

// Order lines with a quantity and a price per unit but no column for the money of an order. That
// gap matters further down, where "the largest order" must stay unread on this table.
const Vocab& TradedOrders() {
  // The products are sampled in the singular and asked for in the plural, so "office chairs" has
  // to meet "Office Chair", and the expected filter keeps the sample's form.
  static const Vocab kOrders = FileVocab(R"({"ref": "orders", "rows": 320, "columns": [
      {"name": "order_id", "kind": "text", "role": "id", "samples": ["ORD-10001", "ORD-10002"]},
      {"name": "order_date", "kind": "date", "samples": ["2023-01-05", "2024-03-14"]},
      {"name": "customer", "kind": "text", "role": "grouping", "samples": ["Acme Corp", "Initech"]},
      {"name": "product", "kind": "text", "role": "grouping",
       "samples": ["Office Chair", "Oak Desk", "Stapler"]},
      {"name": "qty", "kind": "number", "samples": ["3", "45"]},
      {"name": "unit_price", "kind": "number", "samples": ["180.00", "14.00"]}]})",
                                         6);
  return kOrders;
}

// Figures by month, with the month held as a date on its first day. A question that counts months
// has to group by this date, as no other column stands for a month.
const Vocab& MonthlyFigures() {
  static const Vocab kKpis = FileVocab(R"({"ref": "monthly_kpis", "rows": 48, "columns": [
      {"name": "month", "kind": "date", "samples": ["2021-01-01", "2021-02-01"]},
      {"name": "revenue", "kind": "number", "samples": ["202726", "310450"]},
      {"name": "new_customers", "kind": "number", "samples": ["144", "191"]}]})",
                                       7);
  return kKpis;
}

// Who trades decides the reading as much as the verb does. "We sell" and "they buy" are one sale
// seen from its two ends and both add up qty; "we buy" is the opposite trade, which this table
// does not hold.
TEST(TradeVerbs, OwnTradeReadsAsItsPassiveAndExceedAsAbove) {
  // Things sold are units, not rows: two orders of 3 and 45 staplers make 48 staplers, where
  // count(*) would answer 2.
  ExpectReadings(TradedOrders(), {
                                     {.question = "how many office chairs did we sell in 2024?",
                                      .table = "orders",
                                      .measures = {"sum(qty)"},
                                      .filters = {"product = Office Chair"},
                                      .complete = true},
                                     {.question = "how many staplers did they buy?",
                                      .table = "orders",
                                      .measures = {"sum(qty)"},
                                      .filters = {"product = Stapler"},
                                      .complete = true},
                                 });
  // What we bought is no sale of ours.
  EXPECT_FALSE(ParseOnJune15(TradedOrders(), "how many staplers did we buy?").complete);
  // "Laptops" is no value of the file: not every unit sold to Acme Corp.
  EXPECT_FALSE(
      ParseOnJune15(TradedOrders(), "how many laptops did we sell to Acme Corp?").complete);
  // "Exceed" bounds the figure as "above" does.
  for (const char* question : {"in how many months did revenue exceed 300,000?",
                               "how many months had revenue exceeding 300000?"}) {
    // The two questions differ in the verb's form, in the order of words and in how the number is
    // written, with and without a comma, yet one expected text serves both.
    const Parsed parsed = ParseOnJune15(MonthlyFigures(), question);
    ASSERT_TRUE(parsed.complete) << question << " " << parsed.Json().dump();
    // The bound applies to each month's summed revenue and not to single rows before grouping. Of
    // the sampled months, 202726 drops out and 310450 stays. The comparison is strict, so a month
    // at exactly 300000 is not counted.
    EXPECT_EQ(testing::HavingText(parsed.choices), "sum(revenue) > 300000 by month:month")
        << question;
  }
}

// The roster has no column of costs. "Cost" said right after "salary" adds no second figure, and
// leaving it unread would make the whole question incomplete.
TEST(PayCostNames, CostOfThePayIsThePay) {
  // "Sales" must be read as a department here and not as a figure of money sold, and "total" makes
  // the measure a sum: salaries of 60000 and 98000 in that department give 158000.
  ExpectReadings(IdleRoster(),
                 {
                     {.question = "what is the total salary cost of the Sales department?",
                      .table = "roster",
                      .measures = {"sum(salary)"},
                      .filters = {"department = Sales"},
                      .complete = true},
                 });
}

// "Largest claim" names a record and no column. The reading needs one amount that can stand for
// the record's size; where there is none, or where size could mean something else, the question
// stays incomplete.
TEST(RecordExtremes, RecordAtAnExtremeIsItsMoneyAtThatExtreme) {
  // No grouping is expected, since the answer is one amount over the whole table: with claims of
  // 306.40 and 85.10 the largest is 306.40 and the smallest 85.10. "Single" is read past.
  ExpectReadings(IdleClaims(), {
                                   {.question = "what was the largest single claim?",
                                    .table = "expense_claims",
                                    .measures = {"max(amount_usd)"},
                                    .complete = true},
                                   {.question = "what was the smallest claim?",
                                    .table = "expense_claims",
                                    .measures = {"min(amount_usd)"},
                                    .complete = true},
                               });
  // A period narrows the rows before the extreme is taken: the sampled claim of 2024-05-17 can be
  // the biggest in May, that of 2024-01-08 cannot, whatever its amount.
  const Parsed in_may = ParseOnJune15(IdleClaims(), "what was the biggest claim in May 2024?");
  ASSERT_TRUE(in_may.complete) << in_may.Json().dump();
  EXPECT_EQ(testing::MeasureTexts(in_may.choices), std::vector<std::string>{"max(amount_usd)"});
  EXPECT_EQ(PeriodText(in_may.choices.period), "2024-05-01..2024-06-01");
  // Orders of units with no money kept: which figure makes an order large is unsaid.
  EXPECT_FALSE(ParseOnJune15(TradedOrders(), "what was the largest order?").complete);
  // A city is large by other measures than the money a file keeps of it; "which" asks for the
  // record itself.
  const Vocab cities = FileVocab(R"({"ref": "cities", "rows": 5, "columns": [
      {"name": "city", "kind": "text", "distinct": 5, "samples": ["Austin", "Denver"]},
      {"name": "population", "kind": "number", "samples": ["961855", "715522"]},
      {"name": "budget", "kind": "number", "role": "measure", "is_main": true,
       "format": "money", "samples": ["4500000000", "1800000000"]}]})",
                                 10);
  // The budget carries the same role, main mark and money format as amount_usd in the claims, so
  // those marks alone must not be enough to read "largest" as money.
  EXPECT_FALSE(ParseOnJune15(cities, "what is the largest city?").complete);
  // On the same table "what was the largest single claim" is complete. Here max(amount_usd) would
  // give a sum of money without telling which claim it belongs to.
  EXPECT_FALSE(ParseOnJune15(IdleClaims(), "which is the largest claim?").complete);
}

// "Paid" is in no column name and has to lead to the salary, whether it is written "highest paid"
// or "lowest-paid".
TEST(BestPaid, RankedByTheOneColumnOfPay) {
  // "Who" is answered with full_name although employee_id is just as distinct, with 150 values in
  // 150 rows. As each name has one row, max and min both return that person's own salary, and the
  // direction in top does the ranking.
  ExpectReadings(IdleRoster(), {
                                   {.question = "who is the highest paid employee?",
                                    .table = "roster",
                                    .measures = {"max(salary)"},
                                    .groupings = {"full_name"},
                                    .complete = true,
                                    .top = "1"},
                                   {.question = "who is the lowest-paid employee in Sales?",
                                    .table = "roster",
                                    .measures = {"min(salary)"},
                                    .groupings = {"full_name"},
                                    .filters = {"department = Sales"},
                                    .complete = true,
                                    .top = "1 asc"},
                               });
  // Two columns of pay: which one ranks the employees is unsaid.
  const Vocab two_pays = FileVocab(R"({"ref": "payroll", "rows": 90, "columns": [
      {"name": "employee_id", "kind": "text", "role": "id", "distinct": 90, "samples": ["E1"]},
      {"name": "full_name", "kind": "text", "distinct": 90, "samples": ["Carol Jackson"]},
      {"name": "salary", "kind": "number", "samples": ["60000"]},
      {"name": "wage", "kind": "number", "samples": ["21.50"]}]})",
                                   8);
  // Word for word the question that the roster answers. Salary and wage can put different people
  // first, and samples of 60000 and 21.50 are not figures that could be merged into one ranking.
  const Parsed unsaid = ParseOnJune15(two_pays, "who is the highest paid employee?");
  EXPECT_FALSE(unsaid.complete) << unsaid.Json().dump();
}

// Sales lines whose figure has both words of the question in its name: units_sold answers "units"
// and "sell" together. Revenue stands beside it as the figure that must not be picked.
const Vocab& UnitsSoldLines() {
  // "Widget A" and "Widget B" differ only in their last letter. If the "a" in "widget a units"
  // were dropped as an article, the words left would fit both products.
  static const Vocab kLines = FileVocab(R"({"ref": "sales", "rows": 300, "columns": [
      {"name": "sale_date", "kind": "date", "samples": ["2023-01-05", "2024-03-14"]},
      {"name": "product", "kind": "text", "role": "grouping",
       "samples": ["Widget A", "Widget B", "Cable Pack"]},
      {"name": "units_sold", "kind": "number", "samples": ["3", "45"]},
      {"name": "revenue", "kind": "number", "samples": ["37.50", "810.00"]}]})",
                                        8);
  return kLines;
}

// "Units" after a product's name belongs to the figure and not to the name, so it must not keep
// "widget a" from matching its sample.
TEST(TradeVerbs, UnitsSaidOfWhatWeSoldAreItsFigure) {
  // With no product said there is no filter, and the figure is added over the whole table: lines
  // of 3 and 45 units give 48. Counting rows would give the number of lines instead.
  ExpectReadings(UnitsSoldLines(), {
                                       {.question = "how many widget a units did we sell in 2024",
                                        .table = "sales",
                                        .measures = {"sum(units_sold)"},
                                        .filters = {"product = Widget A"},
                                        .complete = true},
                                       {.question = "how many units did we sell",
                                        .table = "sales",
                                        .measures = {"sum(units_sold)"},
                                        .complete = true},
                                   });
  // "Laptop" is still no value of the file.
  EXPECT_FALSE(ParseOnJune15(UnitsSoldLines(), "how many laptop units did we sell").complete);
}

// The name comes before the marks: order_total is chosen though shipping_cost is the column marked
// as main and as money. Order_qty bears the order's name too, but a quantity is not taken for an
// amount, so it makes no tie.
TEST(RecordExtremes, TheFigureNamedForTheRecordsIsTheirAmount) {
  // The table leads with the shipping cost; the order's own total makes an order large.
  const Vocab orders = FileVocab(R"({"ref": "orders", "rows": 220, "columns": [
      {"name": "order_id", "kind": "number", "role": "id", "samples": ["1001", "1002"]},
      {"name": "order_date", "kind": "date", "samples": ["2023-09-01", "2024-03-14"]},
      {"name": "order_total", "kind": "number", "role": "measure", "samples": ["456.52", "974.01"]},
      {"name": "order_qty", "kind": "number", "role": "measure", "samples": ["3", "7"]},
      {"name": "shipping_cost", "kind": "number", "role": "measure", "is_main": true,
       "format": "money", "samples": ["24.00", "9.99"]}]})",
                                 11);
  // With the sampled orders the largest is 974.01 and the smallest 456.52; read on the shipping
  // cost, the same questions would give 24.00 and 9.99.
  ExpectReadings(orders, {
                             {.question = "what was the largest order",
                              .table = "orders",
                              .measures = {"max(order_total)"},
                              .complete = true},
                             {.question = "what was the smallest order?",
                              .table = "orders",
                              .measures = {"min(order_total)"},
                              .complete = true},
                         });
  // Two figures named for the order: which one makes it large is unsaid.
  const Vocab two = FileVocab(R"({"ref": "orders", "rows": 220, "columns": [
      {"name": "order_total", "kind": "number", "role": "measure", "samples": ["456.52", "974.01"]},
      {"name": "order_value", "kind": "number", "role": "measure", "samples": ["400.00", "900.00"]},
      {"name": "shipping_cost", "kind": "number", "role": "measure", "is_main": true,
       "format": "money", "samples": ["24.00", "9.99"]}]})",
                              12);
  // A tie between the two named figures must not fall back on shipping_cost, even though it is
  // marked as the main measure; the reading stays incomplete instead.
  EXPECT_FALSE(ParseOnJune15(two, "what was the largest order").complete);
}

}  // namespace
}  // namespace ks::answer
