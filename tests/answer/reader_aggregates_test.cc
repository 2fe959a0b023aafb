// What the reader adds up: aggregation words before a measure, distinct counts, the rows of a
// table named by its noun, a column that only names its value, negation words after a value,
// and the words it passed over that a table also holds as values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using ::testing::Contains;
using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

// Orders with their customers, a table whose plural is irregular and a table named like a
// measure of orders.
Vocab Store() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 5,
    "tables": [
      {"ref": "shop.orders", "columns": [
        {"name": "order_date", "kind": "date", "role": "date"},
        {"name": "customer_name", "kind": "text", "personal": true},
        {"name": "city", "kind": "text", "samples": ["Mumbai", "Delhi", "Pune"]},
        {"name": "region", "kind": "text", "samples": ["North", "South"]},
        {"name": "country", "kind": "text", "samples": ["US", "India"]},
        {"name": "plan", "kind": "text", "samples": ["Monthly", "Annual"]},
        {"name": "tier", "kind": "text", "samples": ["Growth", "Other"]},
        {"name": "channel", "kind": "text", "samples": ["Online", "Drop Ship"]},
        {"name": "status", "kind": "text", "samples": ["Cancelled", "Delivered"]},
        {"name": "amount", "kind": "number", "role": "measure", "chat": "sales", "dict": true},
        {"name": "returns", "kind": "number", "role": "measure"},
        {"name": "quantity", "kind": "number"},
        {"name": "price", "kind": "number"},
        {"name": "visits", "kind": "number", "role": "measure", "synonyms": ["daily visits"]}]},
      {"ref": "shop.customers", "columns": [
        {"name": "customer_name", "kind": "text", "personal": true},
        {"name": "segment", "kind": "text", "samples": ["Gold", "Silver"]},
        {"name": "signup_date", "kind": "date", "role": "date"},
        {"name": "lifetime_value", "kind": "number", "role": "measure", "chat": "ltv"}]},
      {"ref": "shop.web_sessions", "columns": [
        {"name": "session_date", "kind": "date", "role": "date"},
        {"name": "device", "kind": "text", "samples": ["Mobile", "Desktop"]}]},
      {"ref": "shop.categories", "columns": [
        {"name": "category_name", "kind": "text"},
        {"name": "margin_band", "kind": "text", "samples": ["High Margin", "Low Margin"]}]},
      {"ref": "shop.returns", "columns": [
        {"name": "return_date", "kind": "date", "role": "date"},
        {"name": "region", "kind": "text", "samples": ["North", "South"]}]}],
    "measures": [{"id": 7, "name": "net sales", "table": "shop.orders"}]})"));
}

Parsed Read(std::string_view question) {
  static const Vocab kStore = Store();
  return Parse(kStore, question, Calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)});
}

void ExpectReadings(const std::vector<testing::ReadingCase>& cases) {
  static const Vocab kStore = Store();
  testing::ExpectReadings(kStore, cases);
}

// "average sales by region" once read, complete, as a sum: a plainly wrong answer.
TEST(ReaderAggregates, ReadsTheAggregationWordBeforeAMeasure) {
  ExpectReadings({
      {"average sales by region", "shop.orders", {"avg(amount)"}, {"region"}, {}, true},
      {"avg sales last month", "shop.orders", {"avg(amount)"}, {}, {}, true},
      {"mean quantity in Mumbai", "shop.orders", {"avg(quantity)"}, {}, {"city = Mumbai"}, true},
      {"average of the sales by city", "shop.orders", {"avg(amount)"}, {"city"}, {}, true},
      {"minimum sales", "shop.orders", {"min(amount)"}, {}, {}, true},
      {"min quantity by region", "shop.orders", {"min(quantity)"}, {"region"}, {}, true},
      {"maximum of sales", "shop.orders", {"max(amount)"}, {}, {}, true},
      {"max price", "shop.orders", {"max(price)"}, {}, {}, true},
      {"smallest single quantity", "shop.orders", {"min(quantity)"}, {}, {}, true},
      {"largest single sales", "shop.orders", {"max(amount)"}, {}, {}, true},
      {"sales by region", "shop.orders", {"sum(amount)"}, {"region"}, {}, true},
      // An average that stands nowhere near a measure leaves the reading unsure.
      {"sales average by region", "shop.orders", {"sum(amount)"}, {"region"}, {}, false},
      {"average net sales", "shop.orders", {"#7"}, {}, {}, false},
  });
}

TEST(ReaderAggregates, KeepsRankWordsForRanking) {
  const Parsed highest = Read("highest average sales by region");
  EXPECT_EQ(MeasureTexts(highest.choices), std::vector<std::string>{"avg(amount)"});
  EXPECT_EQ(highest.choices.output, "ranking");
  EXPECT_TRUE(highest.wants_rank);
  EXPECT_TRUE(highest.complete);

  const Parsed which = Read("which region has the lowest average sales");
  EXPECT_EQ(MeasureTexts(which.choices), std::vector<std::string>{"avg(amount)"});
  EXPECT_EQ(TopText(which.choices), "1 asc");
  EXPECT_TRUE(which.complete);
}

TEST(ReaderAggregates, CountsTheDifferentValuesOfAColumn) {
  ExpectReadings({
      {"number of distinct regions", "shop.orders", {"count_distinct(region)"}, {}, {}, true},
      {"how many unique channels by region",
       "shop.orders",
       {"count_distinct(channel)"},
       {"region"},
       {},
       true},
      {"count of different channels", "shop.orders", {"count_distinct(channel)"}, {}, {}, true},
      {"how many regions", "shop.orders", {"count_distinct(region)"}, {}, {}, true},
      {"number of distinct prices", "shop.orders", {"count_distinct(price)"}, {}, {}, true},
      // Without a distinct word a number column keeps its sum: "how many units".
      {"how many quantity", "shop.orders", {"sum(quantity)"}, {}, {}, true},
  });
}

TEST(ReaderAggregates, CountsTheRowsATableNounNames) {
  ExpectReadings({
      {"how many orders", "shop.orders", {"count(*)"}, {}, {}, true},
      {"orders by region", "shop.orders", {"count(*)"}, {"region"}, {}, true},
      {"number of orders in Mumbai", "shop.orders", {"count(*)"}, {}, {"city = Mumbai"}, true},
      {"order count by channel", "shop.orders", {"count(*)"}, {"channel"}, {}, true},
      {"how many are Cancelled", "shop.orders", {"count(*)"}, {}, {"status = Cancelled"}, true},
      {"how many customers", "shop.customers", {"count(*)"}, {}, {}, true},
      {"customers by segment", "shop.customers", {"count(*)"}, {"segment"}, {}, true},
      {"how many categories", "shop.categories", {"count(*)"}, {}, {}, true},
      {"categories by margin band", "shop.categories", {"count(*)"}, {"margin_band"}, {}, true},
      // A real measure wins over the noun, which only scores for its table.
      {"sales of orders in Mumbai", "shop.orders", {"sum(amount)"}, {}, {"city = Mumbai"}, true},
      {"sales by customer", "shop.orders", {"sum(amount)"}, {"customer_name"}, {}, true},
      {"returns by region", "shop.orders", {"sum(returns)"}, {"region"}, {}, true},
  });
  const Parsed last_month = Read("how many orders last month");
  EXPECT_EQ(MeasureTexts(last_month.choices), std::vector<std::string>{"count(*)"});
  EXPECT_TRUE(last_month.choices.period.has_value());
  EXPECT_TRUE(last_month.complete);
  // A list of rows counts nothing.
  const Parsed list = Read("list orders in Mumbai");
  EXPECT_EQ(list.choices.output, "list");
  EXPECT_TRUE(list.choices.measures.empty());
}

TEST(ReaderAggregates, ARowNounRankedOrGroupedByAMeasureNamesItsColumn) {
  ExpectReadings({
      {"top 3 customers by ltv",
       "shop.customers",
       {"sum(lifetime_value)"},
       {"customer_name"},
       {},
       true},
      {"which customer has the highest ltv",
       "shop.customers",
       {"sum(lifetime_value)"},
       {"customer_name"},
       {},
       true},
      {"ltv by customer", "shop.customers", {"sum(lifetime_value)"}, {"customer_name"}, {}, true},
      {"average ltv per customer", "shop.customers", {"avg(lifetime_value)"}, {}, {}, true},
      {"ltv of customers in Gold",
       "shop.customers",
       {"sum(lifetime_value)"},
       {},
       {"segment = Gold"},
       true},
  });
  EXPECT_EQ(TopText(Read("top 3 customers by ltv").choices), "3");
  EXPECT_EQ(TopText(Read("which customer has the highest ltv").choices), "1");
}

TEST(ReaderAggregates, CountsTheRowsTheLastWordOfATableNameNames) {
  ExpectReadings({
      {"how many sessions", "shop.web_sessions", {"count(*)"}, {}, {}, true},
      {"sessions by device", "shop.web_sessions", {"count(*)"}, {"device"}, {}, true},
      {"web sessions on Mobile", "shop.web_sessions", {"count(*)"}, {}, {"device = Mobile"}, true},
  });
}

TEST(ReaderAggregates, AColumnNamedWithItsValueOnlyConfirmsTheFilter) {
  ExpectReadings({
      {"sales in the North region", "shop.orders", {"sum(amount)"}, {}, {"region = North"}, true},
      {"sales for region North", "shop.orders", {"sum(amount)"}, {}, {"region = North"}, true},
      {"sales excluding South region",
       "shop.orders",
       {"sum(amount)"},
       {},
       {"region != South"},
       true},
      {"sales by region in Mumbai",
       "shop.orders",
       {"sum(amount)"},
       {"region"},
       {"city = Mumbai"},
       true},
  });
  EXPECT_EQ(Read("sales in the North region").choices.output, "number");
}

TEST(ReaderAggregates, ConsumesNegationWordsAfterAValue) {
  ExpectReadings({
      {"sales by city with Cancelled excluded",
       "shop.orders",
       {"sum(amount)"},
       {"city"},
       {"status != Cancelled"},
       true},
      {"sales, Delhi orders excluded", "shop.orders", {"sum(amount)"}, {}, {"city != Delhi"}, true},
      {"sales with Pune left out", "shop.orders", {"sum(amount)"}, {}, {"city != Pune"}, true},
      {"sales with Pune is ignored", "shop.orders", {"sum(amount)"}, {}, {"city != Pune"}, true},
  });
}

TEST(ReaderAggregates, FindsNamesThatHoldAGrainWordOrAnIesPlural) {
  ExpectReadings({
      {"daily visits by region", "shop.orders", {"sum(visits)"}, {"region"}, {}, true},
      {"daily sales", "shop.orders", {"sum(amount)"}, {"order_date:day"}, {}, true},
      {"bottom 2 cities by sales", "shop.orders", {"sum(amount)"}, {"city"}, {}, true},
      {"how many unique cities", "shop.orders", {"count_distinct(city)"}, {}, {}, true},
  });
  EXPECT_EQ(Read("daily visits by region").choices.output, "ranking");
  EXPECT_EQ(Read("daily visits trend").choices.output, "trend");
}

// A word the reader passes over (a stop word, a grain adjective) that the chosen table holds as
// a value may be a filter the reading lacks.
TEST(ReaderAggregates, IsUnsureOfPassedWordsThatAreValues) {
  const Parsed us = Read("sales for us");
  EXPECT_FALSE(us.complete);
  EXPECT_THAT(us.hints, Contains("“us” may also be a value of country"));
  // Written in capitals as the data holds it, or after "the", where it cannot be the pronoun,
  // it is the country; before the words read it is the pronoun.
  ExpectReadings({
      {"sales in the US", "shop.orders", {"sum(amount)"}, {}, {"country = US"}, true},
      {"sales in the us", "shop.orders", {"sum(amount)"}, {}, {"country = US"}, true},
      {"show us sales", "shop.orders", {"sum(amount)"}, {}, {}, true},
  });
  const Parsed monthly = Read("monthly sales");
  EXPECT_FALSE(monthly.complete);
  EXPECT_THAT(monthly.hints, Contains("“monthly” may also be a value of plan"));
  EXPECT_TRUE(Read("sales by month").complete);
  EXPECT_TRUE(Read("sales in India").complete);
  // On a table that holds no country, "the US" names one all the same: never passed over.
  EXPECT_FALSE(Read("how many customers in the US by segment").complete);
  EXPECT_FALSE(Read("how many customers in the us by segment").complete);
  EXPECT_TRUE(Read("tell us how many customers by segment").complete);
}

// A value that gives no term of its own (a stop word, two letters) is read when it stands just
// before its column's name.
TEST(ReaderAggregates, ReadsAValueNamedBeforeItsColumn) {
  ExpectReadings({
      {"sales in the US country", "shop.orders", {"sum(amount)"}, {}, {"country = US"}, true},
      {"sales for the Growth tier", "shop.orders", {"sum(amount)"}, {}, {"tier = Growth"}, true},
      {"sales excluding the Growth tier",
       "shop.orders",
       {"sum(amount)"},
       {},
       {"tier != Growth"},
       true},
      // After the column it is no value: "other than" says something else.
      {"sales by tier other than Growth", "shop.orders", {"sum(amount)"}, {"tier"}, {}, false},
  });
  EXPECT_FALSE(Read("sales for the Growth tier").wants_change);
}

TEST(ReaderAggregates, ChangeWordsInsideATermAskForNoChange) {
  const Parsed value = Read("sales for Drop Ship");
  EXPECT_FALSE(value.wants_change);
  EXPECT_EQ(FilterTexts(value.choices), std::vector<std::string>{"channel = Drop Ship"});
  EXPECT_TRUE(value.complete);
  const Parsed change = Read("sales drop for Drop Ship");
  EXPECT_TRUE(change.wants_change);
  EXPECT_FALSE(change.complete);
}

}  // namespace
}  // namespace ks::answer
