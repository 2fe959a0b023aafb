// Cross tables of counts: one row per combination of categories, and the number of things that
// stand at it. Counts and "most common" add the counts up, an average of a category counts each
// row by its count, and figures that are of no things counted are left unsure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/reader_road.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

// Three varieties by two grades, six rows: how many crates were picked of each.
constexpr std::string_view kOrchardCrates = R"({"ref": "orchard_crates", "rows": 6, "columns": [
    {"name": "variety", "kind": "text", "distinct": 3, "filled": 6,
     "samples": ["Bramley", "Cox", "Gala"]},
    {"name": "grade", "kind": "text", "distinct": 2, "filled": 6, "samples": ["A", "B"]},
    {"name": "crates", "kind": "number", "db_type": "BIGINT", "distinct": 6, "filled": 6,
     "least": 3, "most": 90, "samples": ["3", "12", "40", "90"]}]})";

// Three parties by four age bands, twelve rows: how many people of each.
constexpr std::string_view kVoterGrid = R"({"ref": "voter_grid", "rows": 12, "columns": [
    {"name": "party", "kind": "text", "distinct": 3, "filled": 12,
     "samples": ["Green", "Labour", "Liberal"]},
    {"name": "age_band", "kind": "text", "distinct": 4, "filled": 12,
     "samples": ["18-29", "30-44", "45-64", "65+"]},
    {"name": "people", "kind": "number", "db_type": "BIGINT", "distinct": 12, "filled": 12,
     "least": 14, "most": 620, "samples": ["14", "88", "620"]}]})";

// A grid of two measurements, five wingspans by four weights, with the moths caught at each;
// many cells hold none.
constexpr std::string_view kMothGrid = R"({"ref": "moth_grid", "rows": 20, "columns": [
    {"name": "wingspan", "kind": "number", "db_type": "DOUBLE", "distinct": 5, "filled": 20,
     "least": 2.5, "most": 4.5, "samples": ["2.5", "3.0", "3.5", "4.0", "4.5"]},
    {"name": "weight", "kind": "number", "db_type": "DOUBLE", "distinct": 4, "filled": 20,
     "least": 0.1, "most": 0.4, "samples": ["0.1", "0.2", "0.3", "0.4"]},
    {"name": "count", "kind": "number", "db_type": "BIGINT", "distinct": 9, "filled": 20,
     "least": 0, "most": 31, "samples": ["0", "4", "31"]}]})";

// A list of towns with their visitors: the regions repeat, but a row is a town, not a
// combination, so the regions' rows are what "most common" counts.
constexpr std::string_view kTownVisitors = R"({"ref": "town_visitors", "rows": 30, "columns": [
    {"name": "town", "kind": "text", "distinct": 30, "filled": 30,
     "samples": ["Alnwick", "Bude", "Corfe"]},
    {"name": "region", "kind": "text", "distinct": 4, "filled": 30,
     "samples": ["North", "South", "East", "West"]},
    {"name": "visitors", "kind": "number", "db_type": "BIGINT", "distinct": 30, "filled": 30,
     "least": 100, "most": 9000, "samples": ["100", "2400", "9000"]}]})";

// Units sold in each region in each month: one row per combination too, but a figure kept over
// time, not things standing at a combination.
constexpr std::string_view kRegionMonths = R"({"ref": "region_months", "rows": 48, "columns": [
    {"name": "region", "kind": "text", "distinct": 4, "filled": 48,
     "samples": ["North", "South", "East", "West"]},
    {"name": "month", "kind": "text", "distinct": 12, "filled": 48,
     "samples": ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                 "Dec"]},
    {"name": "units", "kind": "number", "db_type": "BIGINT", "distinct": 40, "filled": 48,
     "least": 0, "most": 900, "samples": ["0", "120", "900"]}]})";

TEST(TallyTable, CountsAndMostCommonAddTheCountsUp) {
  ExpectReadings(
      testing::FileVocab(kVoterGrid, 31),
      {
          {"which party is the most common?",
           "voter_grid",
           {"sum(people)"},
           {"party"},
           {},
           true,
           "1"},
          {"what is the least common age band?",
           "voter_grid",
           {"sum(people)"},
           {"age_band"},
           {},
           true,
           "1 asc"},
          // Nothing counted is named: the people each row stands for are.
          {"how many were Labour?", "voter_grid", {"sum(people)"}, {}, {"party = Labour"}, true},
          // The rows said as rows are counted as rows.
          {"how many rows have party Green?",
           "voter_grid",
           {"count(*)"},
           {},
           {"party = Green"},
           true},
          // With no combination empty, a category's values are its rows' values.
          {"how many age bands does Labour have?",
           "voter_grid",
           {"count_distinct(age_band)"},
           {},
           {"party = Labour"},
           true},
      });
  ExpectReadings(testing::FileVocab(kMothGrid, 32),
                 {
                     {"how many moths were there?", "moth_grid", {"sum(count)"}, {}, {}, true},
                     // A measured category is ranked by the moths at each of its values too.
                     {"which wingspan is the most common?",
                      "moth_grid",
                      {"sum(count)"},
                      {"wingspan"},
                      {},
                      true,
                      "1"},
                 });
  // Crates are things of their own, and still what the rows of this table stand for.
  ExpectReadings(testing::FileVocab(kOrchardCrates, 33), {{"which variety is the most common?",
                                                           "orchard_crates",
                                                           {"sum(crates)"},
                                                           {"variety"},
                                                           {},
                                                           true,
                                                           "1"}});
}

TEST(TallyTable, AverageOfACategoryCountsEachRowByItsCount) {
  ExpectReadings(testing::FileVocab(kMothGrid, 34),
                 {
                     {"what was the average wingspan?",
                      "moth_grid",
                      {"avg(wingspan) weighted by count"},
                      {},
                      {},
                      true},
                     {"what is the average weight for each wingspan?",
                      "moth_grid",
                      {"avg(weight) weighted by count"},
                      {"wingspan"},
                      {},
                      true},
                 });
}

TEST(TallyTable, FiguresOfNoThingsCountedAreLeftUnsure) {
  struct Case {
    std::string_view table;
    const char* question;
  };
  const Case cases[] = {
      // No median counts rows by a weight; a total of a category is no figure at all.
      {kMothGrid, "what was the median wingspan?"},
      {kMothGrid, "what is the total weight?"},
      // Cells with no moths hold wingspans none was caught at.
      {kMothGrid, "what was the largest wingspan?"},
      // Other things than the crates the table counts.
      {kOrchardCrates, "how many apples were graded A?"},
      // The values of a category, which the rows give only where no combination holds none.
      {kMothGrid, "how many wingspans had a weight of 0.2?"},
      {kMothGrid, "how many different wingspans had a weight of 0.2?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(testing::FileVocab(c.table, 35), c.question,
                                Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
    // Left unsure for what the rows stand for, not for some other doubt about the words.
    EXPECT_TRUE(std::any_of(parsed.hints.begin(), parsed.hints.end(),
                            [](const std::string& hint) {
                              return hint.ends_with("; this figure is not one of those things");
                            }))
        << c.question << " " << parsed.Json().dump();
  }
}

TEST(TallyTable, ListsWhoseRowsAreThingsKeepCountingRows) {
  ExpectReadings(
      testing::FileVocab(kTownVisitors, 36),
      {
          {"which region is the most common?",
           "town_visitors",
           {"count(*)"},
           {"region"},
           {},
           true,
           "1"},
          {"what is the average visitors?", "town_visitors", {"avg(visitors)"}, {}, {}, true},
      });
}

// Four colours by three sizes with one combination missing: rows that are not every
// combination may be things listed.
constexpr std::string_view kGapInGrid = R"({"ref": "paint_tins", "rows": 11, "columns": [
    {"name": "colour", "kind": "text", "distinct": 4, "filled": 11,
     "samples": ["red", "blue", "green", "white"]},
    {"name": "size", "kind": "text", "distinct": 3, "filled": 11, "samples": ["S", "M", "L"]},
    {"name": "count", "kind": "number", "db_type": "BIGINT", "distinct": 9, "filled": 11,
     "least": 1, "most": 40, "samples": ["1", "7", "40"]}]})";

// Men and women counted side by side: which one a question counts is its own matter.
constexpr std::string_view kTwoCounts = R"({"ref": "staff_grid", "rows": 6, "columns": [
    {"name": "office", "kind": "text", "distinct": 3, "filled": 6,
     "samples": ["Leeds", "York", "Hull"]},
    {"name": "grade", "kind": "text", "distinct": 2, "filled": 6, "samples": ["junior", "senior"]},
    {"name": "men", "kind": "number", "db_type": "BIGINT", "distinct": 6, "filled": 6,
     "least": 2, "most": 30},
    {"name": "women", "kind": "number", "db_type": "BIGINT", "distinct": 6, "filled": 6,
     "least": 1, "most": 28}]})";

TEST(TallyTable, FoundOnlyWhereEveryCombinationHasOneRow) {
  struct Case {
    std::string_view table;
    std::string_view ref;
    std::string_view count;  // empty: no cross table of counts
  };
  const Case cases[] = {
      {kVoterGrid, "voter_grid", "people"},
      {kMothGrid, "moth_grid", "count"},
      {kOrchardCrates, "orchard_crates", "crates"},
      {kTownVisitors, "town_visitors", ""},
      // A figure kept for each region and month.
      {kRegionMonths, "region_months", ""},
      {kGapInGrid, "paint_tins", ""},
      {kTwoCounts, "staff_grid", ""},
  };
  for (const Case& c : cases) {
    const Vocab vocab = testing::FileVocab(c.table, 38);
    const VTable* table = vocab.Table(std::string(c.ref));
    ASSERT_NE(table, nullptr) << c.ref;
    const VColumn* count = internal::TallyCount(*table);
    EXPECT_EQ(count == nullptr ? "" : count->name, c.count) << c.ref;
  }
}

}  // namespace
}  // namespace ks::answer
