// A column named by its header and a general noun of what it holds ("the support rating", "the
// hair colour", "the blood type"), and the rows of a table kept one a quarter of a year counted
// as its quarters.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

Vocab KindAfterColumnFile(std::string_view table) { return testing::FileVocab(table, 61); }

// One row per quarter of five years: a support figure with blanks.
constexpr std::string_view kQuarterlyPolls = R"({"ref": "polls", "rows": 20, "columns": [
    {"name": "year", "kind": "number", "distinct": 5, "filled": 20,
     "samples": ["2001", "2002", "2003", "2004", "2005"]},
    {"name": "quarter", "kind": "text", "distinct": 4, "filled": 20,
     "samples": ["Q1", "Q2", "Q3", "Q4"]},
    {"name": "support", "kind": "number", "distinct": 18, "filled": 17,
     "samples": ["28", "44", "61"]}]})";

// Counts of people by hair, eye colour and sex: each row a combination, its count in count.
constexpr std::string_view kPeopleCounts = R"({"ref": "people", "rows": 24, "columns": [
    {"name": "hair", "kind": "text", "distinct": 4, "filled": 24,
     "samples": ["Black", "Brown", "Red", "Blond"]},
    {"name": "eye", "kind": "text", "distinct": 3, "filled": 24,
     "samples": ["Brown", "Blue", "Green"]},
    {"name": "sex", "kind": "text", "distinct": 2, "filled": 24, "samples": ["Male", "Female"]},
    {"name": "count", "kind": "number", "db_type": "BIGINT", "distinct": 20, "filled": 24, "samples": ["3", "12", "53"]}]})";

// One row per patient: the arm of a trial, a blood group and a risk figure.
constexpr std::string_view kTrialPatients = R"({"ref": "patients", "rows": 60, "columns": [
    {"name": "arm", "kind": "text", "distinct": 3, "filled": 60,
     "samples": ["Placebo", "Drug A", "Drug B"]},
    {"name": "blood", "kind": "text", "distinct": 4, "filled": 60,
     "samples": ["A", "B", "AB", "O"]},
    {"name": "risk", "kind": "number", "distinct": 40, "filled": 60,
     "samples": ["0.2", "1.5", "3.1"]}]})";

TEST(ReaderKindAfterColumn, AFigureCalledARatingIsThatFigure) {
  testing::ExpectReadings(
      KindAfterColumnFile(kQuarterlyPolls),
      {
          {"what was the highest support rating?", "polls", {"max(support)"}, {}, {}, true},
          {"what was the lowest support score?", "polls", {"min(support)"}, {}, {}, true},
          // A rating of a year kept by quarter is no sum of the quarters' ratings.
          {"what was the support rating in 2003?",
           "polls",
           {"avg(support)"},
           {},
           {"year = 2003"},
           true},
          {"what was the average support rating in 2003?",
           "polls",
           {"avg(support)"},
           {},
           {"year = 2003"},
           true},
          // The year holding the highest rating of all.
          {"which year had the highest support rating?",
           "polls",
           {"max(support)"},
           {"year"},
           {},
           true,
           "1"},
          // Conditions on the figure read through the noun.
          {"how many quarters had a support rating below 40?",
           "polls",
           {"count(*)"},
           {},
           {"support < 40"},
           true},
      });
}

// One row per person, with tersely named columns said in full words ("exercise", "weight").
constexpr std::string_view kTerseStudy = R"({"ref": "study", "rows": 30, "columns": [
    {"name": "exer", "kind": "text", "distinct": 3, "filled": 30,
     "samples": ["Freq", "Some", "None"]},
    {"name": "wt", "kind": "number", "distinct": 25, "filled": 30, "samples": ["52", "67", "88"]}]})";

TEST(ReaderKindAfterColumn, AColumnOfKindsCalledByItsKind) {
  testing::ExpectReadings(KindAfterColumnFile(kPeopleCounts),
                          {
                              {"what is the most common hair colour?",
                               "people",
                               {"sum(count)"},
                               {"hair"},
                               {},
                               true,
                               "1"},
                              {"which eye color is the least common?",
                               "people",
                               {"sum(count)"},
                               {"eye"},
                               {},
                               true,
                               "1 asc"},
                              {"how many different hair colours are there?",
                               "people",
                               {"count_distinct(hair)"},
                               {},
                               {},
                               true},
                          });
  testing::ExpectReadings(
      KindAfterColumnFile(kTrialPatients),
      {
          {"what is the most common blood type?",
           "patients",
           {"count(*)"},
           {"blood"},
           {},
           true,
           "1"},
          {"how many patients are in each arm group?", "patients", {"count(*)"}, {"arm"}, {}, true},
          {"what is the highest risk score?", "patients", {"max(risk)"}, {}, {}, true},
      });
  // The noun follows a form of the name the reader knows already.
  testing::ExpectReadings(KindAfterColumnFile(kTerseStudy),
                          {
                              {"what is the most common exercise level?",
                               "study",
                               {"count(*)"},
                               {"exer"},
                               {},
                               true,
                               "1"},
                              {"which exercise category has the highest average weight?",
                               "study",
                               {"avg(wt)"},
                               {"exer"},
                               {},
                               true,
                               "1"},
                          });
}

TEST(ReaderKindAfterColumn, LeavesANounTheTableGivesAnotherSense) {
  // The noun is a column of its own: "species type" names type, not species.
  const std::string with_type_column = R"({"ref": "birds", "rows": 40, "columns": [
      {"name": "species", "kind": "text", "distinct": 8, "filled": 40,
       "samples": ["wren", "robin", "jay"]},
      {"name": "type", "kind": "text", "distinct": 3, "filled": 40,
       "samples": ["resident", "migrant", "vagrant"]},
      {"name": "sightings", "kind": "number", "samples": ["1", "4", "9"]}]})";
  // The noun is a cell: "class" is one of the divisions.
  const std::string with_class_cell = R"({"ref": "clubs", "rows": 40, "columns": [
      {"name": "division", "kind": "text", "distinct": 3, "filled": 40,
       "samples": ["Premier", "First", "Class"]},
      {"name": "points", "kind": "number", "samples": ["12", "40", "77"]}]})";
  // Names of one ship each: the class of a ship is no ship's name.
  const std::string ship_names = R"({"ref": "ships", "rows": 12, "columns": [
      {"name": "ship", "kind": "text", "distinct": 12, "filled": 12,
       "samples": ["Avon", "Brent", "Clyde", "Dee", "Exe", "Fal", "Goyt", "Hull", "Irk", "Kent",
                   "Lune", "Mole"]},
      {"name": "tonnage", "kind": "number", "samples": ["1200", "4100", "8800"]}]})";
  struct Case {
    std::string table;
    const char* question;
  };
  const Case cases[] = {
      {with_type_column, "what is the most common species type?"},
      {with_class_cell, "which division class has the most points?"},
      {ship_names, "which ship class has the most tonnage?"},
      // A class of a figure is a range of its values.
      {ship_names, "which tonnage class has the most ships?"},
      // A figure is no colour.
      {ship_names, "what is the most common tonnage colour?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(KindAfterColumnFile(c.table), c.question,
                                Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_FALSE(parsed.complete) << c.question;
  }
}

TEST(ReaderKindAfterColumn, CountsTheQuartersOfRowsKeptOneAQuarter) {
  // The same quarters with a region beside them: each quarter stands on many rows.
  const std::string by_region = R"({"ref": "polls", "rows": 60, "columns": [
      {"name": "year", "kind": "number", "distinct": 5, "filled": 60,
       "samples": ["2001", "2002", "2003", "2004", "2005"]},
      {"name": "quarter", "kind": "text", "distinct": 4, "filled": 60,
       "samples": ["Q1", "Q2", "Q3", "Q4"]},
      {"name": "region", "kind": "text", "distinct": 3, "filled": 60,
       "samples": ["North", "South", "West"]},
      {"name": "support", "kind": "number", "samples": ["28", "44", "61"]}]})";
  testing::ExpectReadings(KindAfterColumnFile(kQuarterlyPolls),
                          {
                              {"how many quarters had support below 40?",
                               "polls",
                               {"count(*)"},
                               {},
                               {"support < 40"},
                               true},
                              {"how many quarters are there?", "polls", {"count(*)"}, {}, {}, true},
                              {"how many quarters in 2002 had support above 50?",
                               "polls",
                               {"count(*)"},
                               {},
                               {"support > 50", "year = 2002"},
                               true},
                          });
  for (const char* question :
       {"how many quarters had support below 40?", "how many quarters are there?"}) {
    const Parsed parsed = Parse(KindAfterColumnFile(by_region), question,
                                Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_FALSE(parsed.complete) << question;
  }
}

}  // namespace
}  // namespace ks::answer
