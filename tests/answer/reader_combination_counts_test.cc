// Tables of counts by combination: each row holds how many things share its categories, so a
// count of things adds the count column up and only rows named as rows are counted as rows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "answer/reader.h"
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

}  // namespace
}  // namespace ks::answer
