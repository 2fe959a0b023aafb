// Tables of counts: each row holds how many things share its categories, so a count of those
// things adds the count column up and only rows named as rows are counted as rows. Over a cross
// table (one row per combination) "most common" adds the counts up too, an average of a category
// counts each row by its count, and figures that are of no things counted are left unsure. A
// quantity of goods on lines of their own ("units") is no count of the rows' things.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/count_tables.h"
#include "answer/reader.h"
#include "answer/reader_combination_counts.h"
#include "answer/reader_road.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

Vocab CombinationCountsTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 6, "tables": [)") + std::string(table) + "]}"));
}

// How many students of each faculty and gender passed or failed.
const Vocab& CourseOutcomes() {
  static const Vocab kOutcomes = CombinationCountsTable(R"({"ref": "course_outcomes", "rows": 12,
      "columns": [
      {"name": "faculty", "kind": "text", "db_type": "VARCHAR", "distinct": 3,
       "samples": ["Arts", "Law", "Science"]},
      {"name": "gender", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["Male", "Female"]},
      {"name": "outcome", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["Passed", "Failed"]},
      {"name": "count", "kind": "number", "db_type": "BIGINT", "distinct": 12}]})");
  return kOutcomes;
}

TEST(CombinationCounts, CountOfThingsAddsUpTheCountColumn) {
  ExpectReadings(CourseOutcomes(),
                 {
                     {.question = "how many students are there?",
                      .table = "course_outcomes",
                      .measures = {"sum(count)"},
                      .complete = true},
                     {.question = "how many women failed?",
                      .table = "course_outcomes",
                      .measures = {"sum(count)"},
                      .filters = {"gender = Female", "outcome = Failed"},
                      .complete = true},
                     {.question = "how many men failed in law?",
                      .table = "course_outcomes",
                      .measures = {"sum(count)"},
                      .filters = {"faculty = Law", "gender = Male", "outcome = Failed"},
                      .complete = true},
                     // Nothing named: the things each row stands for are counted all the same.
                     {.question = "how many with outcome passed?",
                      .table = "course_outcomes",
                      .measures = {"sum(count)"},
                      .filters = {"outcome = Passed"},
                      .complete = true},
                     {.question = "which faculty had the most students?",
                      .table = "course_outcomes",
                      .measures = {"sum(count)"},
                      .groupings = {"faculty"},
                      .complete = true,
                      .top = "1"},
                     {.question = "how many students in each faculty?",
                      .table = "course_outcomes",
                      .measures = {"sum(count)"},
                      .groupings = {"faculty"},
                      .complete = true},
                 });
}

// A share of people over such a table is a share of the count column, not of the rows.
TEST(CombinationCounts, ShareOfPeopleAddsUpTheCountColumn) {
  for (const char* question :
       {"what percentage of students failed?", "what share of female students failed?"}) {
    const Parsed parsed =
        Parse(CourseOutcomes(), question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_EQ(parsed.choices.output, "share") << question;
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), std::vector<std::string>{"sum(count)"})
        << question;
    ASSERT_EQ(parsed.choices.share_of.size(), 1u) << question;
    EXPECT_EQ(parsed.choices.share_of.front().column, "outcome") << question;
    EXPECT_TRUE(parsed.complete) << question;
  }
}

// A count named only as a count is taken to count people; other things said may be something
// else entirely.
TEST(CombinationCounts, ThingsOtherThanPeopleLeaveTheReadingUnsure) {
  for (const char* question :
       {"which faculty had the most awards?", "how many awards were there in law?"}) {
    const Parsed parsed =
        Parse(CourseOutcomes(), question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_FALSE(parsed.complete) << question;
  }
}

TEST(CombinationCounts, RowsAndCategoriesNamedAsSuchAreStillCounted) {
  ExpectReadings(CourseOutcomes(), {
                                       {.question = "how many rows have outcome failed?",
                                        .table = "course_outcomes",
                                        .measures = {"count(*)"},
                                        .filters = {"outcome = Failed"},
                                        .complete = true},
                                       {.question = "how many faculties are there?",
                                        .table = "course_outcomes",
                                        .measures = {"count_distinct(faculty)"},
                                        .complete = true},
                                   });
}

// How many people of each region and age band had a jab, the outcome kept as yes or no.
const Vocab& JabSurvey() {
  static const Vocab kSurvey = CombinationCountsTable(R"({"ref": "jab_survey", "rows": 12,
      "columns": [
      {"name": "region", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["North", "South"]},
      {"name": "age_band", "kind": "text", "db_type": "VARCHAR", "distinct": 3,
       "samples": ["Young", "Middle", "Old"]},
      {"name": "jabbed", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["Yes", "No"]},
      {"name": "freq", "kind": "number", "db_type": "INTEGER", "distinct": 11}]})");
  return kSurvey;
}

// A noun beside a yes-or-no category may name one side of it ("refusers"), and one sharing a
// stem with a value may be that value unread ("youngsters" of Young): neither is taken as what
// the counts count.
TEST(CombinationCounts, NounThatMaySayAValueLeavesTheReadingUnsure) {
  ExpectReadings(JabSurvey(), {
                                  {.question = "how many people are there in the north?",
                                   .table = "jab_survey",
                                   .measures = {"sum(freq)"},
                                   .filters = {"region = North"},
                                   .complete = true},
                                  {.question = "how many with jabbed yes?",
                                   .table = "jab_survey",
                                   .measures = {"sum(freq)"},
                                   .filters = {"jabbed = Yes"},
                                   .complete = true},
                              });
  for (const char* question :
       {"how many refusers are there in the south?", "how many youngsters with jabbed yes?"}) {
    const Parsed parsed =
        Parse(JabSurvey(), question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_FALSE(parsed.complete) << question;
  }
}

// Drivers and accidents of each district and vehicle: two things counted, districts as numbers.
const Vocab& DistrictAccidents() {
  static const Vocab kAccidents = CombinationCountsTable(R"({"ref": "district_accidents",
      "rows": 6, "columns": [
      {"name": "district", "kind": "number", "db_type": "BIGINT", "distinct": 3},
      {"name": "vehicle", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["Van", "Car"]},
      {"name": "drivers", "kind": "number", "db_type": "BIGINT", "distinct": 6},
      {"name": "accidents", "kind": "number", "db_type": "BIGINT", "distinct": 6}]})");
  return kAccidents;
}

TEST(CombinationCounts, NounCountedPicksOneOfSeveralCounts) {
  ExpectReadings(DistrictAccidents(),
                 {
                     {.question = "how many accidents were there in district 2?",
                      .table = "district_accidents",
                      .measures = {"sum(accidents)"},
                      .filters = {"district = 2"},
                      .complete = true},
                     {.question = "how many fleet drivers are there in district 1?",
                      .table = "district_accidents",
                      .measures = {"sum(drivers)"},
                      .filters = {"district = 1"},
                      .complete = true},
                     {.question = "how many entries had more than 50 accidents?",
                      .table = "district_accidents",
                      .measures = {"count(*)"},
                      .filters = {"accidents > 50"},
                      .complete = true},
                 });
  const Parsed unnamed = Parse(DistrictAccidents(), "how many are there in district 3?",
                               Calendar{.today = absl::CivilDay(2025, 6, 15)});
  EXPECT_FALSE(unnamed.complete);
}

// Counts named with a count's prefix run into the noun ("ncases").
const Vocab& SiteCases() {
  static const Vocab kCases = CombinationCountsTable(R"({"ref": "site_cases", "rows": 8,
      "columns": [
      {"name": "site", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["Leeds", "York"]},
      {"name": "exposure", "kind": "text", "db_type": "VARCHAR", "distinct": 4,
       "samples": ["None", "Low", "Medium", "High"]},
      {"name": "ncases", "kind": "number", "db_type": "BIGINT", "distinct": 6},
      {"name": "ncontrols", "kind": "number", "db_type": "BIGINT", "distinct": 8}]})");
  return kCases;
}

TEST(CombinationCounts, CountPrefixRunIntoTheNoun) {
  ExpectReadings(SiteCases(), {
                                  {.question = "how many cases were there in leeds?",
                                   .table = "site_cases",
                                   .measures = {"sum(ncases)"},
                                   .filters = {"site = Leeds"},
                                   .complete = true},
                                  {.question = "how many controls are there in total?",
                                   .table = "site_cases",
                                   .measures = {"sum(ncontrols)"},
                                   .complete = true},
                                  // "no" before a count's noun keeps the rows where it is 0.
                                  {.question = "how many groups had no cases at all?",
                                   .table = "site_cases",
                                   .measures = {"count(*)"},
                                   .filters = {"ncases = 0"},
                                   .complete = true},
                                  {.question = "how many rows in york have no controls?",
                                   .table = "site_cases",
                                   .measures = {"count(*)"},
                                   .filters = {"ncontrols = 0", "site = York"},
                                   .complete = true},
                              });
}

// One row per player: the rows are the things listed, whatever count a row holds.
const Vocab& PlayerGoals() {
  static const Vocab kGoals = CombinationCountsTable(R"({"ref": "player_goals", "rows": 30,
      "columns": [
      {"name": "player", "kind": "text", "db_type": "VARCHAR", "distinct": 30,
       "samples": ["Ann Lee", "Bo Park"]},
      {"name": "team", "kind": "text", "db_type": "VARCHAR", "distinct": 3,
       "samples": ["Reds", "Blues", "Greens"]},
      {"name": "count", "kind": "number", "db_type": "BIGINT", "distinct": 9}]})");
  return kGoals;
}

// Shares of each state's households by income band, beside the state's total: the share is a
// figure, so the rows are no combinations of categories.
const Vocab& IncomeBands() {
  static const Vocab kBands = CombinationCountsTable(R"({"ref": "income_bands", "rows": 40,
      "columns": [
      {"name": "state", "kind": "text", "db_type": "VARCHAR", "distinct": 4,
       "samples": ["Utah", "Iowa", "Ohio", "Maine"]},
      {"name": "band", "kind": "text", "db_type": "VARCHAR", "distinct": 10,
       "samples": ["low", "mid", "high"]},
      {"name": "share", "kind": "number", "db_type": "DOUBLE", "distinct": 15},
      {"name": "total", "kind": "number", "db_type": "BIGINT", "distinct": 4}]})");
  return kBands;
}

TEST(CombinationCounts, RowsOfOneThingEachAreNoCombinations) {
  const Parsed bands = Parse(IncomeBands(), "how many people are there in utah?",
                             Calendar{.today = absl::CivilDay(2025, 6, 15)});
  EXPECT_NE(testing::MeasureTexts(bands.choices), std::vector<std::string>{"sum(total)"});

  for (const char* question : {"how many players are on the reds?", "how many are on the reds?"}) {
    const Parsed parsed =
        Parse(PlayerGoals(), question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_NE(testing::MeasureTexts(parsed.choices), std::vector<std::string>{"sum(count)"})
        << question;
  }
}

// One row per patient, the days of diagnosis and of death kept as day numbers.
const Vocab& PatientDays() {
  static const Vocab kPatients = CombinationCountsTable(R"({"ref": "patient_days", "rows": 900,
      "columns": [
      {"name": "region", "kind": "text", "db_type": "VARCHAR", "distinct": 3,
       "samples": ["East", "West", "North"]},
      {"name": "diagnosis", "kind": "number", "db_type": "BIGINT", "distinct": 700},
      {"name": "death", "kind": "number", "db_type": "BIGINT", "distinct": 650},
      {"name": "outcome", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["A", "D"]}]})");
  return kPatients;
}

// A figure named by a lone "death" is the day it happened: a count of those who died never adds
// it up.
TEST(CombinationCounts, DayOfDeathIsNoCountOfDeaths) {
  for (const char* question :
       {"how many patients died?", "how many patients from the east died?"}) {
    const Parsed parsed =
        Parse(PatientDays(), question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_NE(testing::MeasureTexts(parsed.choices), std::vector<std::string>{"sum(death)"})
        << question;
  }
}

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

// Sales lines of each region and product: the combinations repeat, and each line sold its
// own units.
constexpr std::string_view kSalesLines = R"({"ref": "shop", "rows": 40, "columns": [
    {"name": "region", "kind": "text", "distinct": 4, "filled": 40,
     "samples": ["North", "South", "East", "West"]},
    {"name": "product", "kind": "text", "distinct": 3, "filled": 40,
     "samples": ["Apples", "Pears", "Plums"]},
    {"name": "units", "kind": "number", "db_type": "BIGINT", "distinct": 25, "filled": 40,
     "least": 1, "most": 30, "samples": ["1", "12", "30"]}]})";

// The units of each region and product, one row for each.
constexpr std::string_view kSalesGrid = R"({"ref": "sales_grid", "rows": 12, "columns": [
    {"name": "region", "kind": "text", "distinct": 4, "filled": 12,
     "samples": ["North", "South", "East", "West"]},
    {"name": "product", "kind": "text", "distinct": 3, "filled": 12,
     "samples": ["Apples", "Pears", "Plums"]},
    {"name": "units", "kind": "number", "db_type": "BIGINT", "distinct": 12, "filled": 12,
     "least": 4, "most": 300, "samples": ["4", "120", "300"]}]})";

TEST(CountTables, CountNamedForThingsPeopleOrCountingOnly) {
  struct Case {
    const char* name;
    const char* db_type;
    std::optional<double> least;
    internal::CountName expected;
  };
  using internal::CountName;
  const Case cases[] = {
      {"count", "BIGINT", 0, CountName::kOnly},
      {"Freq", "INTEGER", std::nullopt, CountName::kOnly},
      {"n", "BIGINT", 1, CountName::kOnly},
      {"total", "BIGINT", 3, CountName::kOnly},
      {"people", "BIGINT", 14, CountName::kPeople},
      {"passengers", "BIGINT", 2, CountName::kPeople},
      {"claims", "BIGINT", 0, CountName::kThings},
      {"ncases", "BIGINT", 0, CountName::kThings},
      // Goods, money and spans of time are amounts, not things counted.
      {"units", "BIGINT", 1, CountName::kAmount},
      {"crates", "BIGINT", 3, CountName::kAmount},
      {"tonnes", "BIGINT", 1, CountName::kAmount},
      {"days", "INTEGER", 0, CountName::kAmount},
      // No count: decimals, a figure below nothing, a type that may hold decimals, no plural.
      {"count", "DOUBLE", 0, CountName::kNone},
      {"count", "BIGINT", -4, CountName::kNone},
      {"count", "", 0, CountName::kNone},
      {"status", "BIGINT", 0, CountName::kNone},
      {"price", "BIGINT", 1, CountName::kNone},
  };
  for (const Case& c : cases) {
    VColumn column;
    column.name = c.name;
    column.db_type = c.db_type;
    column.kind = "number";
    column.least = c.least;
    EXPECT_EQ(internal::CountNameOf(column), c.expected) << c.name << " " << c.db_type;
  }
}

TEST(CountTables, FoundWhereEveryOtherColumnIsARepeatedCategory) {
  struct Case {
    Vocab vocab;
    std::string_view ref;
    std::vector<std::string> counts;  // empty: no table of counts
    bool grid;
    std::vector<std::string> amounts = {};
  };
  const Case cases[] = {
      {CourseOutcomes(), "course_outcomes", {"count"}, false},
      {JabSurvey(), "jab_survey", {"freq"}, false},
      // Two things counted side by side; categories of whole numbers are codes.
      {DistrictAccidents(), "district_accidents", {"drivers", "accidents"}, false},
      {SiteCases(), "site_cases", {"ncases", "ncontrols"}, false},
      // A different player on every row, a share measured on each, days as figures.
      {PlayerGoals(), "player_goals", {}, false},
      {IncomeBands(), "income_bands", {}, false},
      {PatientDays(), "patient_days", {}, false},
      {testing::FileVocab(kVoterGrid, 38), "voter_grid", {"people"}, true},
      // Measured levels are categories only in a full grid.
      {testing::FileVocab(kMothGrid, 38), "moth_grid", {"count"}, true},
      {testing::FileVocab(kOrchardCrates, 38), "orchard_crates", {"crates"}, true},
      {testing::FileVocab(kTownVisitors, 38), "town_visitors", {}, false},
      // A figure kept for each region and month.
      {testing::FileVocab(kRegionMonths, 38), "region_months", {}, false, {"units"}},
      {testing::FileVocab(kGapInGrid, 38), "paint_tins", {"count"}, false},
      {testing::FileVocab(kTwoCounts, 38), "staff_grid", {"men", "women"}, false},
      // Units on lines of their own are no count; one row for each combination stands for them.
      {testing::FileVocab(kSalesLines, 38), "shop", {}, false, {"units"}},
      {testing::FileVocab(kSalesGrid, 38), "sales_grid", {"units"}, true},
  };
  for (const Case& c : cases) {
    const VTable* table = c.vocab.Table(std::string(c.ref));
    ASSERT_NE(table, nullptr) << c.ref;
    const internal::CountTable found = internal::CountTableOf(*table);
    std::vector<std::string> counts;
    for (const VColumn* column : found.counts) counts.push_back(column->name);
    EXPECT_EQ(counts, c.counts) << c.ref;
    EXPECT_EQ(found.grid, c.grid) << c.ref;
    std::vector<std::string> amounts;
    for (const VColumn* column : found.amounts) amounts.push_back(column->name);
    EXPECT_EQ(amounts, c.amounts) << c.ref;
    // The two views the readings take of it.
    std::vector<std::string> combination_counts;
    for (const VColumn* column : internal::CombinationCountColumns(*table)) {
      combination_counts.push_back(column->name);
    }
    EXPECT_EQ(combination_counts, c.counts) << c.ref;
    const VColumn* tally = internal::TallyCount(*table);
    EXPECT_EQ(tally == nullptr ? "" : tally->name, c.grid ? c.counts.front() : "") << c.ref;
  }
}

// What the question counts decides: units are added up when named, sales or orders are the
// lines themselves, and over a grid no row is one sale.
TEST(CountTables, QuantityOfGoodsIsAddedUpOnlyWhenNamed) {
  ExpectReadings(
      testing::FileVocab(kSalesLines, 39),
      {
          {"how many sales were there in the north?",
           "shop",
           {"count(*)"},
           {},
           {"region = North"},
           true},
          {"how many orders were there in the north?",
           "shop",
           {"count(*)"},
           {},
           {"region = North"},
           true},
          {"how many rows are in the north?", "shop", {"count(*)"}, {}, {"region = North"}, true},
          {"how many units were sold in the north?",
           "shop",
           {"sum(units)"},
           {},
           {"region = North"},
           true},
      });
  ExpectReadings(testing::FileVocab(kSalesGrid, 40), {
                                                         {"how many units were sold in the north?",
                                                          "sales_grid",
                                                          {"sum(units)"},
                                                          {},
                                                          {"region = North"},
                                                          true},
                                                     });
  // Said of nothing, a count of lines may be of the units on them; no row of a grid is a sale.
  struct Unsure {
    std::string_view table;
    const char* question;
  };
  const Unsure unsure[] = {
      {kSalesLines, "how many in the north?"},
      {kSalesLines, "which product is the most common?"},
      // The goods named by a value are what the units count.
      {kSalesLines, "how many apples are there in the north?"},
      {kSalesGrid, "how many sales were there in the north?"},
      {kSalesGrid, "how many orders of plums were there?"},
  };
  for (const Unsure& c : unsure) {
    const Parsed parsed = Parse(testing::FileVocab(c.table, 40), c.question,
                                Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
