// Superlatives over groups and rows: "the biggest trade" over a table of tallies adds up the
// tallies, "the 3 most populous nations" keeps the count said, "which outlook shows up the least"
// counts the rows, and "how many carats is the most expensive gem" shows the carat of the row
// with the largest price.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

// Wraps the JSON of one table in a source object and hands the parsed result to the vocabulary
// loader. The argument must be a whole table object with its own braces, since only the array and
// the outer object are closed here. Malformed text makes the parse throw, so a slip in a fixture
// shows up as an exception in the test that first uses it.
Vocab OneSuperlativeRowsTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 4, "tables": [)") + std::string(table) + "]}"));
}

// Workers tallied by trade, region and year: each row counts many workers.
const Vocab& Tallies() {
  // A function-local static is built on the first call and shared by later ones, so the reference
  // stays valid between tests, and being const it cannot be altered by one of them. With 40 trades
  // and 2 regions there are at most 80 pairs over 300 rows, so a trade stands on many rows and its
  // figure has to be aggregated.
  static const Vocab kTallies =
      OneSuperlativeRowsTable(R"({"ref": "trades", "rows": 300, "columns": [
      {"name": "trade", "kind": "text", "samples": ["Cooper", "Weaver", "Smith"], "distinct": 40},
      {"name": "region", "kind": "text", "samples": ["north", "south"], "distinct": 2},
      {"name": "count", "kind": "number", "db_type": "BIGINT"},
      {"name": "share", "kind": "number", "db_type": "DOUBLE"}]})");
  return kTallies;
}

// The same trades with one row for each worker: no column tallies them.
const Vocab& Workers() {
  // The name column has as many distinct values as the table has rows, which makes each row one
  // worker. No column is a number, so there is nothing here that a sum could rightly be taken of.
  static const Vocab kWorkers =
      OneSuperlativeRowsTable(R"({"ref": "workers", "rows": 300, "columns": [
      {"name": "name", "kind": "text", "samples": ["Ann Roe", "Bo Lin"], "distinct": 300},
      {"name": "trade", "kind": "text", "samples": ["Cooper", "Weaver", "Smith"], "distinct": 40},
      {"name": "region", "kind": "text", "samples": ["north", "south"], "distinct": 2}]})");
  return kWorkers;
}

// Pairs two tables that share trade and region but differ in whether a tally column is present.
// The same wording, "top 3 trades in the south", must add up the tallies over the first and must
// not give a sum over the second.
TEST(SuperlativeRows, ARankingOfGroupsOverTalliesAddsUpTheTallies) {
  // The limit is written as text: a count said in the question is kept ("top 3" gives "3"), a
  // singular superlative gives "1", and a smallest one adds "asc" to rank upward. A place in the
  // question narrows the rows by a filter and does not become a second grouping.
  ExpectReadings(Tallies(), {
                                {.question = "what was the biggest trade in the north?",
                                 .table = "trades",
                                 .measures = {"sum(count)"},
                                 .groupings = {"trade"},
                                 .filters = {"region = north"},
                                 .complete = true,
                                 .top = "1"},
                                {.question = "top 3 trades in the south",
                                 .table = "trades",
                                 .measures = {"sum(count)"},
                                 .groupings = {"trade"},
                                 .filters = {"region = south"},
                                 .complete = true,
                                 .top = "3"},
                                {.question = "what was the smallest trade?",
                                 .table = "trades",
                                 .measures = {"sum(count)"},
                                 .groupings = {"trade"},
                                 .complete = true,
                                 .top = "1 asc"},
                            });
  // Said of the rows themselves, the tallies are counted as rows.
  const Parsed listed = Parse(Tallies(), "which trade appears the most?", Calendar{});
  // Only the measure is checked. It guards against a change that turns each ranking over a tally
  // table into sum(count), whatever verb the question uses.
  EXPECT_EQ(MeasureTexts(listed.choices), std::vector<std::string>{"count(*)"});
  // With no tally the rows are the workers: a ranking by nothing stays unread.
  const Parsed top = Parse(Workers(), "top 3 trades in the south", Calendar{});
  // Fails only when the reading is both complete and led by a sum; an incomplete reading passes.
  // The emptiness check has to come before front(), which is undefined on an empty vector.
  EXPECT_FALSE(top.complete && !top.choices.measures.empty() &&
               top.choices.measures.front().agg == "sum")
      << top.Json().dump();
}

// Nations with their income and population.
const Vocab& Nations() {
  // Each nation has exactly one row (180 distinct over 180 rows), so max(population) within a
  // nation is simply that row's figure. Income is a second number column, so the ranking has to
  // pick its figure from the word "populous" and not take the first number it finds.
  static const Vocab kNations =
      OneSuperlativeRowsTable(R"({"ref": "world", "rows": 180, "columns": [
      {"name": "nation", "kind": "text", "samples": ["Oland", "Pria", "Veska"], "distinct": 180},
      {"name": "income", "kind": "number", "db_type": "BIGINT"},
      {"name": "population", "kind": "number", "db_type": "BIGINT"}]})");
  return kNations;
}

// In the first question both "top 3" and "most" ask for a ranking, yet a single limit of 3 must
// come out. The last question says no number and falls back to 1.
TEST(SuperlativeRows, ACountBeforeASuperlativeKeepsThatManyRows) {
  ExpectReadings(Nations(), {
                                {.question = "top 3 most populous nations",
                                 .table = "world",
                                 .measures = {"max(population)"},
                                 .groupings = {"nation"},
                                 .complete = true,
                                 .top = "3"},
                                {.question = "what are the 5 most populous nations?",
                                 .table = "world",
                                 .measures = {"max(population)"},
                                 .groupings = {"nation"},
                                 .complete = true,
                                 .top = "5"},
                                {.question = "which nation is the most populous?",
                                 .table = "world",
                                 .measures = {"max(population)"},
                                 .groupings = {"nation"},
                                 .complete = true,
                                 .top = "1"},
                            });
}

// Days with the outlook seen on each.
const Vocab& Days() {
  // Five outlooks spread over 900 rows make a row count per outlook meaningful. Rain is the one
  // number column, there to be left alone when the question asks how often something appears.
  static const Vocab kDays = OneSuperlativeRowsTable(R"({"ref": "days", "rows": 900, "columns": [
      {"name": "day", "kind": "date", "db_type": "DATE"},
      {"name": "rain", "kind": "number", "db_type": "DOUBLE"},
      {"name": "outlook", "kind": "text", "samples": ["sun", "fog", "snow"], "distinct": 5}]})");
  return kDays;
}

// Both the present and the past form of the verb are covered, and both directions of ranking:
// "least" gives "1 asc" and "most" gives "1".
TEST(SuperlativeRows, AVerbOfShowingUpCountsTheRows) {
  ExpectReadings(Days(), {
                             {.question = "which outlook shows up the least?",
                              .table = "days",
                              .measures = {"count(*)"},
                              .groupings = {"outlook"},
                              .complete = true,
                              .top = "1 asc"},
                             {.question = "which outlook turned up the most?",
                              .table = "days",
                              .measures = {"count(*)"},
                              .groupings = {"outlook"},
                              .complete = true,
                              .top = "1"},
                         });
}

// Gems with their weight in carats, cut and price.
const Vocab& Gems() {
  // Carat and depth repeat across rows, with 270 and 180 distinct values over 5000 gems, so
  // grouping by either puts several gems in one group. That is why the choice of aggregate matters
  // in the readings expected of this table.
  static const Vocab kGems = OneSuperlativeRowsTable(R"({"ref": "gems", "rows": 5000, "columns": [
      {"name": "carat", "kind": "number", "db_type": "DOUBLE", "distinct": 270},
      {"name": "cut", "kind": "text", "samples": ["Ideal", "Fair"], "distinct": 5},
      {"name": "depth", "kind": "number", "db_type": "DOUBLE", "distinct": 180},
      {"name": "price", "kind": "number", "db_type": "BIGINT", "distinct": 4000}]})");
  return kGems;
}

// The row's figure is found by grouping on it and ranking the groups by their extreme price. Take
// gems of 0.5 carat at 300 and 500 and one of 1.2 carat at 700: max(price) gives 500 and 700, so
// 1.2 is the answer. A sum would give 800 and 700 and wrongly pick 0.5. The cheapest gem works the
// same way with min(price), ranked upward.
TEST(SuperlativeRows, TheFigureOfTheRowASuperlativePicks) {
  ExpectReadings(Gems(), {
                             {.question = "how many carats is the most expensive gem?",
                              .table = "gems",
                              .measures = {"max(price)"},
                              .groupings = {"carat"},
                              .complete = true,
                              .top = "1"},
                             {.question = "what is the depth of the cheapest gem?",
                              .table = "gems",
                              .measures = {"min(price)"},
                              .groupings = {"depth"},
                              .complete = true,
                              .top = "1 asc"},
                         });
  // Many rows, or the very figure the superlative ranks by, ask for something else.
  for (const char* question :
       {"what is the total carat of the most expensive gems?",
        "how many gems are the most expensive?", "what is the price of the most expensive gem?"}) {
    const Parsed parsed = Parse(Gems(), question, Calendar{});
    // Holds even for an incomplete reading: carat alone must not be the grouping for any of these
    // questions.
    EXPECT_NE(GroupingTexts(parsed.choices), std::vector<std::string>{"carat"}) << question;
    // Rules out a complete reading that keeps one group. An incomplete reading passes, and so does
    // a complete one without groupings, such as a plain max(price). The question is streamed
    // because the loop shares these checks among three of them.
    EXPECT_FALSE(parsed.complete && TopText(parsed.choices) == "1" &&
                 !parsed.choices.groupings.empty())
        << question << " " << parsed.Json().dump();
  }
}

// Monthly head counts of an economy's sectors, in a table named for what they count.
const Vocab& Employment() {
  // No column is called employment, so that word can only be matched through the table's name.
  // Mining and mining_hours share a word, which lets the test tell a head count from a different
  // figure about the same sector.
  static const Vocab kEmployment = OneSuperlativeRowsTable(R"({"ref": "employment", "rows": 120,
      "columns": [
      {"name": "month", "kind": "date", "db_type": "DATE"},
      {"name": "mining", "kind": "number", "db_type": "BIGINT"},
      {"name": "farming", "kind": "number", "db_type": "BIGINT"},
      {"name": "arts_and_crafts", "kind": "number", "db_type": "BIGINT"},
      {"name": "mining_hours", "kind": "number", "db_type": "BIGINT"}]})");
  return kEmployment;
}

// The table's name says what is measured and the column says for which sector, so "average
// employment in mining" becomes avg(mining). Asking for a year groups the date column by year,
// written "month:fy"; without such a word there is neither grouping nor limit, and one average
// covers the whole table.
TEST(SuperlativeRows, AnAverageOfWhatTheRowsMeasureInAFigureAveragesTheFigure) {
  ExpectReadings(Employment(),
                 {
                     {.question = "which year had the highest average employment in mining?",
                      .table = "employment",
                      .measures = {"avg(mining)"},
                      .groupings = {"month:fy"},
                      .complete = true,
                      .top = "1"},
                     {.question = "what was the average employment in farming?",
                      .table = "employment",
                      .measures = {"avg(farming)"},
                      .complete = true},
                 });
  // The "and" belongs to the column's name here. Splitting the phrase at it would look for two
  // figures, where one column is meant.
  ExpectReadings(Employment(),
                 {
                     {.question = "what was the average employment in arts and crafts?",
                      .table = "employment",
                      .measures = {"avg(arts_and_crafts)"},
                      .complete = true},
                 });
  // A word between that nothing read leaves the average unsure, and a column named for a figure
  // is no thing the rows are kept for.
  EXPECT_FALSE(Parse(Employment(), "what was the average wage in farming?", Calendar{}).complete);
  const Parsed hours =
      Parse(Employment(), "what was the average employment in mining hours?", Calendar{});
  // Fails only if the reading is complete and averages mining_hours; being unsure, or settling on
  // another measure, is accepted.
  EXPECT_FALSE(hours.complete &&
               MeasureTexts(hours.choices) == std::vector<std::string>{"avg(mining_hours)"})
      << hours.Json().dump();
}

// Athletes with the medals each won.
const Vocab& Athletes() {
  // Each athlete has one row, and the three medal columns are alike in kind, so only the wording
  // of a question can tell whether they are to be added together.
  static const Vocab kAthletes = OneSuperlativeRowsTable(R"({"ref": "athletes", "rows": 900,
      "columns": [
      {"name": "name", "kind": "text", "samples": ["Ann Roe", "Bo Lin"], "distinct": 900},
      {"name": "gold", "kind": "number", "db_type": "BIGINT", "distinct": 6},
      {"name": "silver", "kind": "number", "db_type": "BIGINT", "distinct": 5},
      {"name": "bronze", "kind": "number", "db_type": "BIGINT", "distinct": 4}]})");
  return kAthletes;
}

TEST(SuperlativeRows, FiguresListedTogetherAreNoGroups) {
  // Figures said to be joined are one figure of each row, the groups ranked by it; listed with
  // nothing that joins them, they stay unread.
  const Parsed joined =
      Parse(Athletes(), "which name has the most gold, silver and bronze in total?", Calendar{});
  // An ASSERT, not an EXPECT, because the next lines call front(): the test must stop here if
  // there is no measure. The size of one also shows that the three medals did not become three
  // separate measures.
  ASSERT_EQ(joined.choices.measures.size(), 1u) << joined.Json().dump();
  EXPECT_EQ(joined.choices.measures.front().column, "gold");
  // The first figure named is the measure's column and the others follow in plus. Vector equality
  // is sensitive to order, so silver must come before bronze, as in the question. An athlete with
  // 2 gold, 1 silver and 3 bronze is thus ranked by 6.
  EXPECT_EQ(joined.choices.measures.front().plus, (std::vector<std::string>{"silver", "bronze"}));
  ASSERT_EQ(joined.choices.groupings.size(), 1u) << joined.Json().dump();
  EXPECT_EQ(joined.choices.groupings.front().column, "name");
  const Parsed listed = Parse(Athletes(), "who has the most gold and silver?", Calendar{});
  // Without "in total" nothing says that gold and silver are to be added. Only the incompleteness
  // is required; what was partly read is left open.
  EXPECT_FALSE(listed.complete) << listed.Json().dump();
  // The plain case with a single figure still has to read completely, so that caution over lists
  // does not spread to it.
  ExpectReadings(Athletes(), {
                                 {.question = "which name has the most gold?",
                                  .table = "athletes",
                                  .measures = {"sum(gold)"},
                                  .groupings = {"name"},
                                  .complete = true,
                                  .top = "1"},
                             });
}

}  // namespace
}  // namespace ks::answer
