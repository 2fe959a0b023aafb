// Counts and shares over tables whose rows are not the things asked about: daily records of a
// few named things count the things by name, a verb of ordering still adds up the units the
// rows keep, and a table of groups' shares leaves a count share of its rows unread.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;

Parsed ReadEverydayCountOver(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

Vocab OneEverydayCountTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 6, "tables": [)") + std::string(table) + "]}"));
}

// A bakery's sales: one row per day and cake, the cakes named in a column "name".
const Vocab& CakeSales() {
  static const Vocab kCakes = OneEverydayCountTable(R"({"ref": "cakes", "rows": 540, "columns": [
      {"name": "sold_on", "kind": "date", "distinct": 90, "samples": ["2024-03-01", "2024-03-02"]},
      {"name": "kind", "kind": "text", "distinct": 2, "samples": ["Chocolate", "Fruit"]},
      {"name": "name", "kind": "text", "distinct": 6},
      {"name": "price", "kind": "number", "distinct": 4, "samples": ["12", "18"]},
      {"name": "orders", "kind": "number", "distinct": 40, "samples": ["3", "11"]}]})");
  return kCakes;
}

// The same columns, but one row per cake: the rows are the cakes themselves.
const Vocab& CakeMenu() {
  static const Vocab kMenu = OneEverydayCountTable(R"({"ref": "cakes", "rows": 6, "columns": [
      {"name": "added_on", "kind": "date", "distinct": 6, "samples": ["2024-03-01", "2024-03-09"]},
      {"name": "kind", "kind": "text", "distinct": 2, "samples": ["Chocolate", "Fruit"]},
      {"name": "name", "kind": "text", "distinct": 6},
      {"name": "orders", "kind": "number", "distinct": 6, "samples": ["3", "11"]}]})");
  return kMenu;
}

// Daily records of a few trucks whose names all say "truck", in a table named for its trips.
const Vocab& TruckTrips() {
  static const Vocab kTrips = OneEverydayCountTable(R"({"ref": "trips", "rows": 300, "columns": [
      {"name": "trip_date", "kind": "date", "distinct": 100, "samples": ["2024-05-01"]},
      {"name": "vehicle", "kind": "text", "distinct": 3,
       "samples": ["Red Truck", "Blue Truck", "Old Truck"]},
      {"name": "miles", "kind": "number", "distinct": 200, "samples": ["120", "64"]}]})");
  return kTrips;
}

// A chain's branches year by year, each numbered by its branch_id.
const Vocab& BranchYears() {
  static const Vocab kBranches = OneEverydayCountTable(R"({"ref": "branches", "rows": 24,
      "columns": [
      {"name": "branch_id", "kind": "number", "db_type": "BIGINT", "distinct": 8},
      {"name": "region", "kind": "text", "distinct": 2, "samples": ["North", "South"]},
      {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 3,
       "samples": ["2021", "2022", "2023"]},
      {"name": "revenue", "kind": "number", "distinct": 24, "samples": ["500", "507"]}]})");
  return kBranches;
}

// The same branches, one row each.
const Vocab& BranchList() {
  static const Vocab kBranches = OneEverydayCountTable(R"({"ref": "branches", "rows": 8,
      "columns": [
      {"name": "branch_id", "kind": "number", "db_type": "BIGINT", "distinct": 8},
      {"name": "region", "kind": "text", "distinct": 2, "samples": ["North", "South"]},
      {"name": "opened", "kind": "number", "db_type": "BIGINT", "distinct": 5,
       "samples": ["1998", "2004"]}]})");
  return kBranches;
}

TEST(EverydayCounts, ThingsNumberedYearByYearAreCountedByTheirNumbers) {
  struct Case {
    const Vocab* vocab;
    const char* question;
    std::vector<std::string> measures;
  };
  const Case cases[] = {
      {&BranchYears(), "how many branches are there?", {"count_distinct(branch_id)"}},
      {&BranchYears(), "number of branches in the north", {"count_distinct(branch_id)"}},
      {&BranchList(), "how many branches are there?", {"count(*)"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadEverydayCountOver(*c.vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
  }
}

TEST(EverydayCounts, NamedThingsRepeatedOverDaysAreCountedByName) {
  struct Case {
    const Vocab* vocab;
    const char* question;
    std::vector<std::string> measures;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {&CakeSales(), "how many cakes are there?", {"count_distinct(name)"}, {}},
      {&CakeSales(),
       "how many chocolate cakes are there?",
       {"count_distinct(name)"},
       {"kind = Chocolate"}},
      {&CakeSales(), "how many different cakes are there?", {"count_distinct(name)"}, {}},
      // A verb of ordering adds up the units the rows keep, whatever the noun counted.
      {&CakeSales(), "how many cakes were ordered in 2024?", {"sum(orders)"}, {}},
      {&CakeSales(), "how many cakes were ordered on 2 March 2024?", {"sum(orders)"}, {}},
      // One row per cake: the rows are the cakes.
      {&CakeMenu(), "how many cakes are there?", {"count(*)"}, {}},
      // Trips are the rows; the trucks' names do not name them.
      {&TruckTrips(), "how many trips are there?", {"count(*)"}, {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadEverydayCountOver(*c.vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

// Households' income by state and bracket: each row keeps its bracket's share of the state.
const Vocab& IncomeShares() {
  static const Vocab kIncome = OneEverydayCountTable(R"({"ref": "income", "rows": 40, "columns": [
      {"name": "state", "kind": "text", "distinct": 4, "samples": ["Ohio", "Utah", "Iowa", "Maine"]},
      {"name": "bracket", "kind": "text", "distinct": 10, "samples": ["<10000", "200000+"]},
      {"name": "pct", "kind": "number", "samples": ["0.048", "0.102"]},
      {"name": "total", "kind": "number", "samples": ["1837292"]}]})");
  return kIncome;
}

// Orders with a discount share of their own: "orders" names the rows, which a share counts.
const Vocab& DiscountedOrders() {
  static const Vocab kOrders = OneEverydayCountTable(R"({"ref": "orders", "rows": 900, "columns": [
      {"name": "status", "kind": "text", "distinct": 2, "samples": ["Cancelled", "Delivered"]},
      {"name": "discount_pct", "kind": "number", "samples": ["0", "15"]},
      {"name": "amount", "kind": "number", "samples": ["120", "64"]}]})");
  return kOrders;
}

TEST(EverydayCounts, ShareOfRowsBesideAColumnOfSharesIsLeftUnread) {
  const Parsed groups = ReadEverydayCountOver(
      IncomeShares(), "what share of ohio households are in the 200000+ bracket?");
  EXPECT_FALSE(groups.complete);

  const Parsed orders =
      ReadEverydayCountOver(DiscountedOrders(), "what share of orders were cancelled?");
  EXPECT_TRUE(orders.complete);
  EXPECT_EQ(orders.choices.output, "share");
}

// A share price, one row per trading day; and a level read several times a day.
const Vocab& DailyCloses() {
  static const Vocab kCloses = OneEverydayCountTable(R"({"ref": "shares", "rows": 250, "columns": [
      {"name": "date", "kind": "date", "distinct": 250, "filled": 250},
      {"name": "open", "kind": "number", "samples": ["101.5", "99.2"]},
      {"name": "close", "kind": "number", "samples": ["100.25", "98.75"]}]})");
  return kCloses;
}

const Vocab& HourlyLevels() {
  static const Vocab kLevels = OneEverydayCountTable(R"({"ref": "river", "rows": 2400, "columns": [
      {"name": "read_on", "kind": "date", "distinct": 100, "filled": 2400},
      {"name": "level", "kind": "number", "samples": ["3.25", "2.75"]}]})");
  return kLevels;
}

TEST(EverydayCounts, ALevelIsSetAgainstItselfOnlyOnDaysOfOneRowEach) {
  const Parsed days = ReadEverydayCountOver(
      DailyCloses(), "how much higher was the close on 31 May 2024 than on 2 January 2024?");
  EXPECT_TRUE(days.complete);
  EXPECT_EQ(days.choices.output, "difference");
  EXPECT_EQ(MeasureTexts(days.choices), std::vector<std::string>{"sum(close)"});

  // A fight's time kept as text ("1:46") is no figure to take apart day by day.
  static const Vocab kBouts = OneEverydayCountTable(R"({"ref": "bouts", "rows": 20, "columns": [
      {"name": "date", "kind": "date", "distinct": 20, "filled": 20},
      {"name": "opponent", "kind": "text", "samples": ["Ray Dunn", "Al Moss"]},
      {"name": "result", "kind": "text", "samples": ["Win", "Loss"]},
      {"name": "time", "kind": "number", "db_type": "VARCHAR", "text_number": "m:ss"}]})");
  EXPECT_FALSE(ReadEverydayCountOver(kBouts,
                                     "what was the time difference between his bout on 3 May 2011 "
                                     "and his bout on 2 June 2010?")
                   .choices.output == "difference");

  // A month holds many days: its closes summed are no close of it.
  EXPECT_FALSE(ReadEverydayCountOver(
                   DailyCloses(), "how much higher was the close in May 2024 than in January 2024?")
                   .complete);
  // Many readings a day: a day's readings summed are no level of it.
  EXPECT_FALSE(
      ReadEverydayCountOver(HourlyLevels(),
                            "how much higher was the level on 3 May 2024 than on 2 May 2024?")
          .complete);
}

TEST(EverydayCounts, AVerbOfReadingClosingAWhenQuestionSaysOnlyWhenTheFigureWasRead) {
  for (const char* question : {"when was the highest level recorded?",
                               "when was the lowest level measured", "when were levels highest"}) {
    const Parsed parsed = ReadEverydayCountOver(HourlyLevels(), question);
    EXPECT_TRUE(parsed.complete) << question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"read_on:day"}) << question;
  }
}

// Letters of a script and how often each is written.
const Vocab& LetterCounts() {
  static const Vocab kLetters = OneEverydayCountTable(R"({"ref": "script", "rows": 4, "columns": [
      {"name": "letter", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["A", "B", "Q", "Z"]},
      {"name": "usage", "kind": "number", "samples": ["0.081", "0.001"]}]})");
  return kLetters;
}

TEST(EverydayCounts, AOneLetterCellIsAValueRightAfterItsColumnsName) {
  const Parsed named = ReadEverydayCountOver(LetterCounts(), "what is the usage of the letter q?");
  EXPECT_TRUE(named.complete);
  EXPECT_EQ(FilterTexts(named.choices), std::vector<std::string>{"letter = Q"});
  // Said alone, a letter may be a word or a slip: no condition is read from it.
  EXPECT_TRUE(FilterTexts(ReadEverydayCountOver(LetterCounts(), "what is the usage of q?").choices)
                  .empty());
}

// Prices by year from the 1500s on, and swimmers' times by year.
const Vocab& OldPrices() {
  static const Vocab kPrices = OneEverydayCountTable(R"({"ref": "grain", "rows": 50, "columns": [
      {"name": "year", "kind": "number", "samples": ["1565", "1570", "1575"]},
      {"name": "rye", "kind": "number", "samples": ["41", "45"]}]})");
  return kPrices;
}

const Vocab& SwimTimes() {
  static const Vocab kSwims = OneEverydayCountTable(R"({"ref": "swims", "rows": 50, "columns": [
      {"name": "year", "kind": "number", "samples": ["1996", "2000"]},
      {"name": "event", "kind": "text", "samples": ["freestyle", "butterfly"]},
      {"name": "seconds", "kind": "number", "samples": ["901.2", "950.8"]}]})");
  return kSwims;
}

TEST(EverydayCounts, AnEarlyYearKeepsTheRowsOfAYearColumnReachingBackToIt) {
  struct Case {
    const Vocab* vocab;
    const char* question;
    bool complete;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {&OldPrices(), "what was the rye price in 1700?", true, {"year = 1700"}},
      {&OldPrices(), "what was the highest rye price during 1650?", true, {"year = 1650"}},
      // Before the column's first sampled year: no row of it.
      {&OldPrices(), "what was the rye price in 1400?", false, {}},
      // A distance, not a year.
      {&SwimTimes(), "what was the fastest time in 1500 m freestyle?", false, {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadEverydayCountOver(*c.vocab, c.question);
    EXPECT_EQ(parsed.complete, c.complete) << c.question;
    std::vector<std::string> on_year;
    for (const std::string& filter : FilterTexts(parsed.choices)) {
      if (filter.starts_with("year")) on_year.push_back(filter);
    }
    EXPECT_EQ(on_year, c.filters) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
