/*
 * Checks the plain English that tells a reader how an answer was worked out. The tests start with
 * the small pieces, joined names, filters and measure verbs, and go on to the full account that
 * How writes from the choices, the vocabulary and the region. The last test goes through
 * ShapeWithRest to see the same account on a finished answer. Expected texts are compared whole
 * nearly throughout, so a change of a comma or of the order of the parts shows up here.
 */
#include <gtest/gtest.h>

#include "answer/how.h"
#include "answer/period_phrases.h"
#include "answer/shape.h"
#include "answer/shape_fixture.h"

namespace ks::answer {
namespace {

using Json = nlohmann::json;

// The vocabulary is static because the reference points into it: a local one would be gone by the
// time the caller read the table.
const VTable& Sales() {
  static const Vocab vocab = testing::SalesVocab();
  return *vocab.Table("sales");
}

Filter MakeFilter(std::string column, std::string op, std::vector<Json> values) {
  return Filter{.column = std::move(column), .op = std::move(op), .values = std::move(values)};
}

// The joining word is an argument and stands before the last name, with commas between the earlier
// ones. An empty list gives an empty text rather than a lone word.
TEST(ShapeWords, JoinOr) {
  EXPECT_EQ(JoinOr({}, "or"), "");
  EXPECT_EQ(JoinOr({"A"}, "or"), "A");
  EXPECT_EQ(JoinOr({"A", "B"}, "or"), "A or B");
  EXPECT_EQ(JoinOr({"A", "B", "C"}, "and"), "A, B and C");
}

// Numbers are tidied for reading: 12.50 becomes 12.5, 100.0 becomes 100 and 0.1 + 0.2 becomes 0.3.
// The fixture has no column called flagged or OrderDate, yet both still come out as words. A
// between with a single value names that value and does not fail.
TEST(ShapeWords, FilterText) {
  const struct {
    Filter filter;
    std::string want;
  } cases[] = {
      {MakeFilter("region", "=", {"North"}), "region is North"},
      {MakeFilter("amount", ">", {500}), "amount is more than 500"},
      {MakeFilter("status", "in", {"Open", "Held"}), "status is Open or Held"},
      {MakeFilter("status", "not_in", {"Open", "Held"}), "status is not Open or Held"},
      {MakeFilter("amount", "between", {10, 20.5}), "amount is between 10 and 20.5"},
      {MakeFilter("amount", "between", {10}), "amount is between 10"},
      {MakeFilter("region", "is_null", {}), "region is empty"},
      {MakeFilter("region", "not_null", {}), "region is not empty"},
      {MakeFilter("amount", ">=", {12.50}), "amount is at least 12.5"},
      {MakeFilter("amount", "<", {100.0}), "amount is less than 100"},
      {MakeFilter("amount", "<=", {0.1 + 0.2}), "amount is at most 0.3"},
      {MakeFilter("amount", "!=", {0.25}), "amount is not 0.25"},
      {MakeFilter("region", "contains", {"orth"}), "region contains orth"},
      {MakeFilter("region", "starts_with", {"N"}), "region starts with N"},
      {MakeFilter("flagged", "=", {true}), "flagged is true"},
      {MakeFilter("order_date", "=", {"2025-01-01"}), "order date is 2025-01-01"},
      {MakeFilter("OrderDate", "=", {"x"}), "order date is x"},
      {MakeFilter("order_date", "month", {7}), "order date is in July of any year"},
      {MakeFilter("order_date", "weekday", {6, 7}), "order date falls on Saturdays and Sundays"},
      // A named row's figure, before and after the engine looked it up.
      {MakeFilter("amount", ">", {RowReference("region", "North")}),
       "amount is more than the amount of North"},
      {[] {
         // The helper has no argument for the source of a figure, so it is set afterwards. The
         // looked-up 12.5 stays in the sentence and the source follows it after a comma.
         Filter filter = MakeFilter("amount", ">", {12.5});
         filter.figure_of = "the amount of North";
         return filter;
       }(),
       "amount is more than 12.5, the amount of North"},
  };
  for (const auto& c : cases) EXPECT_EQ(FilterText(&Sales(), c.filter), c.want) << c.want;
}

// Equality and lists drop the column name, while another operator is written in full as FilterText
// would. Numbers are not tidied here: 0.1 + 0.2 keeps its seventeen digits and 1500000 turns into
// 1.5e+06, so the two functions can't stand in for each other.
TEST(ShapeWords, PartTextWritesValuesOnly) {
  EXPECT_EQ(PartText({MakeFilter("region", "=", {"North"})}, &Sales()), "North");
  EXPECT_EQ(PartText({MakeFilter("region", "in", {"North", "East"})}, &Sales()), "North or East");
  EXPECT_EQ(PartText({MakeFilter("amount", "=", {0.1 + 0.2})}, &Sales()), "0.30000000000000004");
  EXPECT_EQ(PartText({MakeFilter("amount", "=", {1500000})}, &Sales()), "1.5e+06");
  EXPECT_EQ(PartText({MakeFilter("amount", "=", {0.00002})}, &Sales()), "2e-05");
  EXPECT_EQ(
      PartText({MakeFilter("region", "=", {"North"}), MakeFilter("amount", ">", {5})}, &Sales()),
      "North, amount is more than 5");
}

// The aggregate picks the verb, then the per or over part is added behind it. A measure with a
// stored id goes by its name instead: the last case also sets a column, an aggregate and a per,
// and none of them shows.
TEST(ShapeWords, MeasureVerb) {
  const struct {
    Measure measure;
    std::string want;
  } cases[] = {
      {{.column = "amount", .agg = "sum"}, "added up amount"},
      {{.column = "amount", .agg = "avg"}, "averaged amount"},
      {{.column = "amount", .agg = "max"}, "found the largest amount"},
      {{.column = "amount", .agg = "min"}, "found the smallest amount"},
      {{.column = "*", .agg = "count"}, "counted the rows"},
      {{.column = "orders", .agg = "count", .per = "customer"}, "counted orders per customer"},
      {{.column = "customer_id", .agg = "count_distinct"}, "counted the different customer id"},
      {{.column = "amount", .agg = "sum", .over = "quantity"},
       "added up amount, divided by the total of quantity"},
      {{.name = "Gross margin", .column = "x", .agg = "sum", .per = "region", .measure_id = 7},
       "worked out Gross margin"},
  };
  for (const auto& c : cases) EXPECT_EQ(MeasureVerb(&Sales(), c.measure), c.want);
}

// The result is a pointer, and null covers a plain description, an unknown id and a missing
// vocabulary alike. The first check is an assert that the lookup works before the refusals are
// tried.
TEST(ShapeWords, PackMeasureNeedsThePackForm) {
  const Vocab vocab = testing::SalesVocab();
  ASSERT_NE(PackMeasure(&vocab, Measure{.measure_id = 7}), nullptr);
  EXPECT_EQ(PackMeasure(&vocab, Measure{.measure_id = 8}), nullptr);  // free description
  EXPECT_EQ(PackMeasure(&vocab, Measure{.measure_id = 9}), nullptr);  // unknown
  EXPECT_EQ(PackMeasure(nullptr, Measure{.measure_id = 7}), nullptr);
}

// Two measures, a sum and a row count, so the account has something to join. Tests that want one
// measure remove the second.
Choices Base() {
  Choices choices;
  choices.table = "sales";
  choices.measures = {Measure{.name = "Sales", .column = "amount", .agg = "sum"},
                      Measure{.name = "Orders", .column = "*", .agg = "count"}};
  return choices;
}

// Fixes the order of the parts: measures, table, dates, comparison, filters, share, groupings and
// the top. The first account has some of them and the second has them all.
TEST(ShapeHow, AccountInOrder) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Choices choices = Base();
  choices.date_column = "order_date";
  // The end of a period is exclusive: 1 Apr 2025 is passed here and the sentence says 31 Mar 2025.
  choices.period =
      calendar.Make("fy", "fy", false, absl::CivilDay(2024, 4, 1), absl::CivilDay(2025, 4, 1));
  choices.filters = {MakeFilter("region", "=", {"North"})};
  choices.groupings = {Grouping{.column = "order_date", .grain = "month"}};
  choices.top = Top{.n = 10};
  EXPECT_EQ(How(choices, &vocab, vocab.Table("sales"), calendar.region),
            "I added up amount and counted the rows from Sales, for order date from 1 Apr 2024 "
            "to 31 Mar 2025, keeping rows where region is North, by month of order date, "
            "keeping the top 10.");

  // Builds on the choices above, so the top is already set and may be dereferenced. Turning it
  // ascending changes "top 10" into "lowest 10".
  choices.top->asc = true;
  choices.groupings = {Grouping{.column = "order_date", .grain = "fy"},
                       Grouping{.column = "order_date", .grain = "quarter"},
                       Grouping{.column = "region"}};
  // The period before the financial year 2024-25 is the whole year before it, which the account
  // writes as 1 Apr 2023 to 31 Mar 2024.
  choices.compare = calendar.Previous(*choices.period);
  choices.share_of = {MakeFilter("status", "in", {"Open", "Held"})};
  EXPECT_EQ(How(choices, &vocab, vocab.Table("sales"), calendar.region),
            "I added up amount and counted the rows from Sales, for order date from 1 Apr 2024 "
            "to 31 Mar 2025, compared with 1 Apr 2023 to 31 Mar 2024, keeping rows where region "
            "is North, and worked out the share where Open or Held, by financial year of order "
            "date, quarter (financial year) of order date and region, keeping the lowest 10.");
}

TEST(ShapeHow, ListsPeriodsAndPackMeasures) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  const VTable* sales = vocab.Table("sales");

  Choices list;
  list.table = "sales";
  list.output = "list";
  list.columns = {"customer_id", "status", "amount"};
  list.date_column = "order_date";
  list.period =
      calendar.Make("q1", "range", false, absl::CivilDay(2024, 4, 1), absl::CivilDay(2024, 7, 1));
  EXPECT_EQ(How(list, &vocab, sales, calendar.region),
            "I listed customer id, status and amount from Sales, for order date from 1 Apr 2024 "
            "to 30 Jun 2024.");

  Choices open = Base();
  open.measures.pop_back();
  open.date_column = "order_date";
  // No end date is given, so the account must stop after the start day and not invent a last one.
  open.period = calendar.Make("since", "since", false, absl::CivilDay(2025, 3, 5), std::nullopt);
  ASSERT_EQ(open.period->label, "From 5 Mar 2025");
  EXPECT_EQ(How(open, &vocab, sales, calendar.region),
            "I added up amount from Sales, for order date from 5 Mar 2025.");
  open.compare = Period{.label = "Earlier"};  // no dates: nothing to say
  open.date_column.clear();                   // no date column: no dates part
  EXPECT_EQ(How(open, &vocab, sales, calendar.region), "I added up amount from Sales.");

  // The pack's definition follows the account as a sentence of its own. Net sales is worded the
  // same way in the account, but its plain description is left out.
  Choices pack = Base();
  pack.measures = {Measure{.name = "Gross margin", .agg = "sum", .measure_id = 7},
                   Measure{.name = "Net sales", .agg = "sum", .measure_id = 8}};
  EXPECT_EQ(How(pack, &vocab, sales, calendar.region),
            "I worked out Gross margin and worked out Net sales from Sales. Gross margin as the "
            "Retail pack defines it: sales less cost of goods.");
}

// Also covers a null vocabulary and a null table: the account then falls back on the table name in
// the choices, hence "sales" in lower case, and still writes order_date as words.
TEST(ShapeHow, DaysFollowTheRegionsOrder) {
  Calendar calendar = testing::ShapeCalendar();
  calendar.region.date_display = "mdy";
  Choices choices = Base();
  choices.measures.pop_back();
  choices.date_column = "order_date";
  choices.period =
      calendar.Make("fy", "fy", false, absl::CivilDay(2024, 4, 1), absl::CivilDay(2025, 4, 1));
  EXPECT_EQ(How(choices, nullptr, nullptr, calendar.region),
            "I added up amount from sales, for order date from Apr 1, 2024 to Mar 31, 2025.");
}

// The note needs two things at once: a calendar counted from the data and a period phrased
// relative to today. The second and third cases each take one of them away.
TEST(ShapeHow, SaysWhenRelativePeriodsCountFromTheData) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar today = testing::ShapeCalendar();
  const Calendar anchored = AnchorToData(today, absl::CivilDay(2019, 3, 30));
  const std::string kAnchor =
      " Relative periods such as \u201Clast month\u201D were counted from 30 Mar 2019, the latest "
      "date in the data.";
  Query query;
  query.shape = "plain";
  query.measures = {"amount"};
  const struct {
    const char* name;
    // A reference, not a copy: both calendars are declared before this array and live until the
    // test ends.
    const Calendar& calendar;
    std::string phrase;
    bool says_so;
  } cases[] = {
      {"relative period over old data", anchored, "last month", true},
      {"dated period over old data", anchored, "from 1 Jan 2019 to 31 Jan 2019", false},
      {"relative period over fresh data", today, "last month", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Choices choices = Base();
    // Drops the row count so that the choices match the query's one measure and the single cell of
    // the row passed below.
    choices.measures.resize(1);
    choices.date_column = "order_date";
    choices.period = Resolve(c.calendar, c.phrase);
    ASSERT_TRUE(choices.period);
    const Shaped shaped = ShapeWithRest(choices, query, {{100}}, {}, vocab, c.calendar);
    EXPECT_EQ(shaped.how.ends_with(kAnchor), c.says_so) << shaped.how;
  }
}

}  // namespace
}  // namespace ks::answer
