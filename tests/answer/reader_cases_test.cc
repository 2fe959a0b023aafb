/*
 * Runs whole questions through Parse against a small fixed vocabulary and compares the reading
 * that comes back: measures, groupings, filters, periods, ranking, hints and leftover words. Most
 * tests go through ReadCase, which pairs the shared Shop vocabulary with a calendar fixed at 15
 * June 2025, so relative phrases such as "last month" give the same dates on any day the tests
 * run. Two tests build vocabularies of their own, because choosing between tables and views needs
 * more than one candidate. The text helpers turn parts of a reading into short strings, so a table
 * of cases can state its expectations in place.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using ::testing::ElementsAre;
using testing::FilterTexts;
using testing::GroupingTexts;
using ::testing::IsEmpty;
using testing::MeasureTexts;
using testing::PeriodText;
using testing::TopText;

// One table of orders, with a published measure and two dictionary rule words.
Vocab Shop() {
  // The column amount is reached by the word "sales" through its chat name, which is why
  // expectations say sum(amount). The rules cover three situations: "gmv" stands for a column,
  // "festive" for a span of dates, and "last month" clashes with a phrase the calendar already
  // resolves. Changing a sample value or a rule here shifts the expected results of many tests
  // below.
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 9,
    "tables": [{"ref": "orders", "columns": [
      {"name": "order_date", "kind": "date", "role": "date"},
      {"name": "city", "kind": "text", "samples": ["Mumbai", "Delhi", "Pune"]},
      {"name": "region", "kind": "text", "samples": ["North", "South"]},
      {"name": "channel", "kind": "text", "samples": ["Online", "Retail Store"]},
      {"name": "status", "kind": "text", "samples": ["Cancelled", "Delivered"]},
      {"name": "amount", "kind": "number", "role": "measure", "chat": "sales", "dict": true},
      {"name": "quantity", "kind": "number"},
      {"name": "price", "kind": "number"}]}],
    "measures": [{"id": 7, "name": "net sales", "table": "orders"}],
    "rules": [{"id": 1, "word": "gmv", "column": "amount"},
              {"id": 2, "word": "festive", "phrase": "1 Oct 2024 to 30 Nov 2024"},
              {"id": 3, "word": "last month", "phrase": "last year"}]})"));
}

// The financial year starts in April unless a test passes another month; passing 1 makes it
// coincide with the calendar year.
Calendar June2025(int fy_start = 4) {
  return Calendar{.fy_start = fy_start, .today = absl::CivilDay(2025, 6, 15)};
}

// Expected periods come from the same Resolve the calendar offers, so a test using this checks
// which phrase was picked and in which role, not whether the dates themselves are right.
std::string Range(std::string_view phrase) { return PeriodText(Resolve(June2025(), phrase)); }

// The vocabulary is built on the first call and shared by later ones, while the calendar is made
// anew per call so that fy_start can differ between questions.
Parsed ReadCase(std::string_view question, int fy_start = 4) {
  static const Vocab kShop = Shop();
  return Parse(kShop, question, June2025(fy_start));
}

// The same verb appears on both sides of the line: "cancel order 1234" is a write but "Cancel rate
// by region" is a question, and "create a new user" is a write but "create a chart of sales by
// region" is not. A write after a semicolon counts even when a plain question comes before it.
TEST(WritesData, RefusesOnlyQuestionsThatAskToChangeData) {
  const std::pair<const char*, bool> cases[] = {
      {"Please delete the old invoices", true},
      {"update orders set amount = 0", true},
      {"increase prices by 10%", true},
      {"Mark invoice 55 as paid", true},
      {"cancel order 1234", true},
      {"Could you reduce the discount for Gold customers", true},
      {"create a new user", true},
      {"drop table orders", true},
      {"sales by region; delete from orders", true},
      {"Increase in sales this month?", false},
      {"Set of customers who bought twice", false},
      {"Drop in revenue vs last year", false},
      {"Cancel rate by region", false},
      {"Raise in salary by department", false},
      {"Change in sales by month", false},
      {"create a chart of sales by region", false},
      {"what was the increase in sales", false},
      {"sales by region", false},
  };
  for (const auto& [question, want] : cases) EXPECT_EQ(WritesData(question), want) << question;
}

// Mumbai would give a city filter in an ordinary question, and the single table would be chosen
// even for an empty one. Both staying empty shows that a write stops the reading before any choice
// is made.
TEST(Parse, AWriteIsOnlyRefused) {
  const Parsed parsed = ReadCase("Please delete the old orders in Mumbai");
  EXPECT_TRUE(parsed.writes_data);
  EXPECT_FALSE(parsed.complete);
  EXPECT_EQ(parsed.choices.table, "");
  EXPECT_THAT(parsed.choices.filters, IsEmpty());
  const nlohmann::ordered_json json = parsed.Json();
  EXPECT_EQ(json["writes_data"], true);
  EXPECT_EQ(json["complete"], false);
  // The keys must be absent, not merely empty. They are probed with contains because operator[] on
  // a const JSON object requires the key to exist.
  EXPECT_FALSE(json.contains("hints") || json.contains("leftover"));
}

// A number column after "by" is a grouping, so "sales by quantity" sums amount for each quantity,
// while "region by quantity" has two groupings, no measure, and is incomplete. A share needs
// something to split by: "share of sales by channel" is read whole, but "share of sales" falls
// back to a plain number and stays incomplete.
TEST(Parse, ReadsMeasuresGroupingsAndGrains) {
  struct Case {
    std::string question;
    std::vector<std::string> measures, groupings;
    std::string output;
    bool complete;
  };
  const Case cases[] = {
      {"sales by region", {"sum(amount)"}, {"region"}, "ranking", true},
      {"sales by month", {"sum(amount)"}, {"order_date:month"}, "trend", true},
      {"sales by quantity", {"sum(amount)"}, {"quantity"}, "ranking", true},
      {"region by quantity", {}, {"region", "quantity"}, "ranking", false},
      {"net sales last month", {"#7"}, {}, "number", true},
      {"gmv by channel", {"sum(amount)"}, {"channel"}, "ranking", true},
      {"sales by colour", {"sum(amount)"}, {}, "number", false},
      {"share of sales by channel", {"sum(amount)"}, {"channel"}, "share", true},
      {"share of sales", {"sum(amount)"}, {}, "number", false},
      {"growth in sales", {"sum(amount)"}, {}, "number", false},
      {"monthly sales trend", {"sum(amount)"}, {"order_date:month"}, "trend", true},
      {"histogram of sales", {"sum(amount)"}, {}, "distribution", true},
      // Prices are averaged, never added up.
      {"scatter of price vs quantity", {"avg(price)", "sum(quantity)"}, {}, "number", true},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadCase(c.question);
    EXPECT_EQ(parsed.choices.table, "orders") << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(parsed.choices.output, c.output) << c.question;
    EXPECT_EQ(parsed.complete, c.complete) << c.question;
  }
}

// ElementsAre fixes both the number and the order of the hints, so a new hint for "month" would
// fail here. Hints quote the question's own spelling, as "Sales" and "Region" show, followed by
// the name the vocabulary uses.
TEST(Parse, ExplainsEachReading) {
  const Parsed parsed = ReadCase("sales by month in Mumbai");
  EXPECT_EQ(parsed.choices.date_column, "order_date");
  EXPECT_EQ(parsed.choices.date_column_from, "default");
  EXPECT_THAT(parsed.hints, ElementsAre("“sales” is the measure sales",
                                        "“Mumbai” is the value 'Mumbai' of city"));
  EXPECT_THAT(ReadCase("sales by colour").leftover, ElementsAre("colour"));
  EXPECT_THAT(
      ReadCase("Sales by Region").hints,
      ElementsAre("“Sales” is the measure sales", "“Region” is the column region of orders"));
}

// Two letters of an asking word typed the wrong way round are put right and said on the card;
// so is one letter wrong once the question reads whole with it put right. Two slips, or a word
// the data itself holds, are left as typed.
TEST(Parse, PutsRightSwappedLettersOfAskingWordsAndSaysSo) {
  const Parsed fixed = ReadCase("Avergae sales by region");
  EXPECT_TRUE(fixed.complete);
  EXPECT_THAT(MeasureTexts(fixed.choices), ElementsAre("avg(amount)"));
  EXPECT_THAT(fixed.choices.notes, ElementsAre("“Avergae” read as “average”"));
  const Parsed vowel = ReadCase("avarage sales by region");
  EXPECT_TRUE(vowel.complete);
  EXPECT_THAT(MeasureTexts(vowel.choices), ElementsAre("avg(amount)"));
  EXPECT_THAT(vowel.choices.notes, ElementsAre("“avarage” read as “average”"));
  // Here "a" stands for "e" and "r" for "a", two wrong letters, so no repair is tried and the word
  // is reported as left over.
  EXPECT_THAT(ReadCase("avarrge sales by region").leftover, ElementsAre("avarrge"));
  EXPECT_THAT(ReadCase("sales by region").choices.notes, IsEmpty());
}

// TopText gives the count, with "asc" added when the smallest come first and an empty string when
// there is no ranking limit. A bare "/bottom" takes 5, "top 0" keeps its zero, and a count too
// large for an int is held at 2147483647 instead of wrapping.
TEST(Parse, ReadsTopAndBottomN) {
  const std::pair<const char*, const char*> cases[] = {
      {"/bottom sales by region", "5 asc"},
      {"/top 10 sales by city", "10"},
      {"/list 3", "3"},
      {"/top 99999999999999999999 sales by city", "2147483647"},
      {"bottom 3 regions by sales", "3 asc"},
      {"top 0 regions by sales", "0"},
      {"which 5 regions sold most", "5"},
      {"which 2024 regions sold most", "1"},  // 2024 is no count; the "which" rule gives 1
      {"sales by region", ""},
  };
  for (const auto& [question, top] : cases)
    EXPECT_EQ(TopText(ReadCase(question).choices), top) << question;
  EXPECT_EQ(ReadCase("/list 3").choices.output, "list");
  EXPECT_EQ(ReadCase("/bottom sales by region").choices.output, "ranking");
  // The shortcut by itself asks for a change, but the question names no periods to compare, so the
  // reading stays incomplete.
  const Parsed compare = ReadCase("/compare sales");
  EXPECT_TRUE(compare.wants_change);
  EXPECT_EQ(compare.shortcut, "compare");
  EXPECT_FALSE(compare.complete);
}

// No number is given in these questions; the limit of 1 comes from asking for one row, and "least"
// or "lowest" turns the order round.
TEST(Parse, ReadsWhichQuestionsAsTheTopOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"which region sold most", "1"},
      {"which region sold least", "1 asc"},
      {"Which city has the lowest sales last month", "1 asc"},
      {"what region has the highest sales", "1"},    // "what" before the column asks which one
      {"what are the highest sales by region", ""},  // no "which", no "what" before the column
      {"which sales by month", ""},                  // a trend, not a ranking
  };
  for (const auto& [question, top] : cases)
    EXPECT_EQ(TopText(ReadCase(question).choices), top) << question;
}

// The excluding word may stand before the value or after it, as in "with Pune orders excluded".
// One such word covers a joined list: "except Mumbai and Delhi" becomes a single not_in over both
// cities.
TEST(Parse, NegatesValuesAfterExcludingWords) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"sales in Mumbai", {"city = Mumbai"}},
      {"sales excluding Mumbai", {"city != Mumbai"}},
      {"sales not in Mumbai", {"city != Mumbai"}},
      {"non Cancelled sales", {"status != Cancelled"}},
      {"sales with Pune orders excluded", {"city != Pune"}},
      {"sales other than Retail Store", {"channel != Retail Store"}},
      {"sales except Mumbai and Delhi", {"city not_in Mumbai|Delhi"}},
  };
  for (const auto& [question, filters] : cases) {
    EXPECT_EQ(FilterTexts(ReadCase(question).choices), filters) << question;
  }
}

// Values merge when they share a column and are both wanted or both excluded; Mumbai and North
// stay apart because their columns differ. "Mumbai excluding Delhi" keeps two conditions on city,
// with the excluded one listed first. A value repeated in another letter case counts once, so the
// result is "=" and not "in".
TEST(Parse, MergesValuesOfOneColumnIntoOneCondition) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"sales in Mumbai and Delhi", {"city in Mumbai|Delhi"}},
      {"sales in Mumbai, Delhi and Pune", {"city in Mumbai|Delhi|Pune"}},
      {"sales in Mumbai and North", {"city = Mumbai", "region = North"}},
      {"sales in Mumbai excluding Delhi", {"city != Delhi", "city = Mumbai"}},
      {"sales in Mumbai or mumbai", {"city = Mumbai"}},
  };
  for (const auto& [question, filters] : cases) {
    EXPECT_EQ(FilterTexts(ReadCase(question).choices), filters) << question;
  }
}

TEST(Parse, ReadsPeriodsAndComparisons) {
  struct Case {
    std::string question, period, compare;
  };
  // With "from … to", "between" and "vs", this month is the main period and last month the one
  // compared with. Two periods joined by "and" keep the order they are said in, so 2023 is the
  // main period and 2024 the comparison. "Year on year" names no second period; it is worked out
  // by moving the main one back a year.
  const Case cases[] = {
      {"sales from last month to this month", Range("this month"), Range("last month")},
      {"sales between last month and this month", Range("this month"), Range("last month")},
      {"sales this month vs last month", Range("this month"), Range("last month")},
      {"sales this month year on year", Range("this month"),
       PeriodText(June2025().YearBefore(*Resolve(June2025(), "this month")))},
      {"sales in 2023 and in 2024", Range("in 2023"), Range("in 2024")},
      {"sales during festive", Range("1 Oct 2024 to 30 Nov 2024"), ""},
      {"sales last month", Range("last month"),
       ""},  // the rule word inside a found period adds none
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadCase(c.question);
    EXPECT_EQ(PeriodText(parsed.choices.period), c.period) << c.question;
    EXPECT_EQ(PeriodText(parsed.choices.compare), c.compare) << c.question;
    EXPECT_TRUE(parsed.complete) << c.question;
  }
  // Two different years ask for a change, but the same year said twice is one period and asks for
  // none.
  EXPECT_TRUE(ReadCase("sales in 2023 and in 2024").wants_change);
  EXPECT_FALSE(ReadCase("sales in 2024 and in 2024").wants_change);
  EXPECT_EQ(ReadCase("sales during festive").choices.period->from, "rule");
  // The dictionary maps "last month" to "last year", yet the calendar phrase is found first and
  // the rule adds no second period.
  EXPECT_EQ(ReadCase("sales last month").periods.size(), 1u);
}

// The date after "as of" must not become a filter on a whole day. Its three words go to leftover,
// which keeps the reading incomplete although the measure was understood.
TEST(Parse, LeavesPointsInTimeFree) {
  const Parsed parsed = ReadCase("sales as of 31 March 2025");
  EXPECT_THAT(parsed.hints, ElementsAre("“as of 31 March 2025” is a point in time, not a period",
                                        "“sales” is the measure sales"));
  // Numbers no step took are conditions the reading would leave out.
  EXPECT_THAT(parsed.leftover, ElementsAre("31", "March", "2025"));
  EXPECT_FALSE(parsed.choices.period.has_value());
  EXPECT_FALSE(parsed.complete);
}

// With an April start "by year" means the financial year; with a January start the plain year
// grain is used. Saying "calendar year" gives the plain grain whatever the start month.
TEST(Parse, ReadsGrainsByTheFinancialYear) {
  EXPECT_THAT(GroupingTexts(ReadCase("sales by year").choices), ElementsAre("order_date:fy"));
  EXPECT_THAT(GroupingTexts(ReadCase("sales by year", 1).choices), ElementsAre("order_date:year"));
  EXPECT_THAT(GroupingTexts(ReadCase("sales by calendar year").choices),
              ElementsAre("order_date:year"));
  EXPECT_THAT(GroupingTexts(ReadCase("yearly sales").choices), ElementsAre("order_date:fy"));
  EXPECT_FALSE(ReadCase("sales by year").wants_trend);  // a financial-year grain is no trend word
}

TEST(Parse, ReadsShareOnlyFromWords) {
  EXPECT_FALSE(ReadCase("50% of sales").wants_share);
  EXPECT_TRUE(ReadCase("percent of sales").wants_share);
  EXPECT_TRUE(ReadCase("sales 50%share").wants_share);  // "%" between two word characters
}

// A mention may be written with or without brackets. A name the vocabulary lacks is dropped from
// mentions and lands in leftover without its "@", so it still counts against completeness.
TEST(Parse, ResolvesMentions) {
  const Parsed parsed = ReadCase("@[amount] by @region");
  EXPECT_THAT(parsed.mentions, ElementsAre("amount", "region"));
  EXPECT_THAT(MeasureTexts(parsed.choices), ElementsAre("sum(amount)"));
  EXPECT_THAT(GroupingTexts(parsed.choices), ElementsAre("region"));
  EXPECT_TRUE(parsed.complete);
  const Parsed unknown = ReadCase("sales by @colour");
  EXPECT_THAT(unknown.mentions, IsEmpty());
  EXPECT_THAT(unknown.leftover, ElementsAre("colour"));
}

// All four tables hold revenue, so that word alone cannot decide. Tables b, c and d tie at two
// columns and b comes first; adding "zone" lets d explain one more word and win.
TEST(Parse, ChoosesTheTableThatExplainsMostOfTheQuestion) {
  const Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({"tables": [
    {"ref": "a", "columns": [{"name": "revenue", "kind": "number"}]},
    {"ref": "b", "columns": [{"name": "revenue", "kind": "number"}, {"name": "x", "kind": "text"}]},
    {"ref": "c", "columns": [{"name": "revenue", "kind": "number"}, {"name": "y", "kind": "text"}]},
    {"ref": "d", "columns": [{"name": "revenue", "kind": "number"}, {"name": "zone", "kind": "text"}]}]})"));
  EXPECT_EQ(Parse(vocab, "revenue", June2025()).choices.table, "b");  // widest, earlier on a tie
  EXPECT_EQ(Parse(vocab, "revenue by zone", June2025()).choices.table, "d");
  // With several tables and no word matching any of them, the table stays empty instead of
  // defaulting to one.
  const Parsed none = Parse(vocab, "colour", June2025());
  EXPECT_EQ(none.choices.table, "");
  EXPECT_FALSE(none.complete);
}

// The view has the same columns as the table, so the columns cannot tell them apart. Its label,
// matched here in lower case, or one of its synonyms has to appear in the question for the view to
// be chosen.
TEST(Parse, ReadsASavedViewOnlyWhenTheQuestionNamesIt) {
  const Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({
    "tables": [{"ref": "orders", "columns": [{"name": "revenue", "kind": "number"},
                                             {"name": "city", "kind": "text"}]}],
    "views": [{"ref": "big_deals", "label": "Big Deals", "synonyms": ["large orders"],
               "columns": [{"name": "revenue", "kind": "number"}, {"name": "city", "kind": "text"}]}]})"));
  EXPECT_EQ(Parse(vocab, "revenue by city", June2025()).choices.table, "orders");
  const Parsed named = Parse(vocab, "revenue of big deals by city", June2025());
  EXPECT_EQ(named.choices.table, "big_deals");
  EXPECT_TRUE(named.complete);
  EXPECT_EQ(Parse(vocab, "large orders revenue", June2025()).choices.table, "big_deals");
}

TEST(Parse, ReadsAnEmptyQuestion) {
  const Parsed parsed = ReadCase("");
  EXPECT_EQ(parsed.choices.table, "orders");  // the only table
  EXPECT_FALSE(parsed.complete);
  // These bytes are not valid UTF-8, and the rest are signs with no name or word attached; Parse
  // must still return a reading, marked incomplete.
  const Parsed odd = ReadCase("\xff\xfe @ / ?? \"");
  EXPECT_FALSE(odd.complete);
}

}  // namespace
}  // namespace ks::answer
