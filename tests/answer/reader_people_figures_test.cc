// Verbs said between the things ranked and the most of a figure ("which tree reached the largest
// circumference"), figure columns named by a participle of people ("how many people were
// unemployed in 1950") and verbs of counting people over a table of combinations ("how many
// residents were surveyed").
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

Vocab PeopleFiguresTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 8, "tables": [)") + std::string(table) + "]}"));
}

Parsed ReadPeopleFigures(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// Each tree measured at several ages.
const Vocab& TreeGrowth() {
  static const Vocab kTrees = PeopleFiguresTable(R"({"ref": "tree_growth", "rows": 35,
      "columns": [
      {"name": "tree", "kind": "text", "db_type": "VARCHAR", "distinct": 5,
       "samples": ["1", "2", "3", "4", "5"]},
      {"name": "age", "kind": "number", "db_type": "BIGINT", "distinct": 7},
      {"name": "circumference", "kind": "number", "db_type": "BIGINT", "distinct": 30}]})");
  return kTrees;
}

// Stores with their monthly sales and a date each of a visit by an inspector.
const Vocab& StoreMonths() {
  static const Vocab kStores = PeopleFiguresTable(R"({"ref": "store_months", "rows": 48,
      "columns": [
      {"name": "store", "kind": "text", "db_type": "VARCHAR", "distinct": 4,
       "samples": ["North", "South", "East", "West"]},
      {"name": "sales", "kind": "number", "db_type": "DOUBLE", "distinct": 48},
      {"name": "yield", "kind": "number", "db_type": "DOUBLE", "distinct": 40},
      {"name": "showroom_visits", "kind": "number", "db_type": "BIGINT", "distinct": 40}]})");
  return kStores;
}

// A country's labour figures by year.
const Vocab& LabourYears() {
  static const Vocab kLabour = PeopleFiguresTable(R"({"ref": "labour_years", "rows": 16,
      "columns": [
      {"name": "GNP", "kind": "number", "db_type": "DOUBLE", "distinct": 16},
      {"name": "Unemployed", "kind": "number", "db_type": "DOUBLE", "distinct": 16},
      {"name": "Population", "kind": "number", "db_type": "DOUBLE", "distinct": 16},
      {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 16,
       "samples": ["1947", "1948", "1950", "1955"]},
      {"name": "Employed", "kind": "number", "db_type": "DOUBLE", "distinct": 16}]})");
  return kLabour;
}

// Staff, one row a person: the figures are theirs, and no period is a row.
const Vocab& StaffRows() {
  static const Vocab kStaff = PeopleFiguresTable(R"({"ref": "staff_rows", "rows": 200,
      "columns": [
      {"name": "name", "kind": "text", "db_type": "VARCHAR", "distinct": 200},
      {"name": "department", "kind": "text", "db_type": "VARCHAR", "distinct": 5,
       "samples": ["Sales", "Support", "Finance"]},
      {"name": "insured", "kind": "number", "db_type": "BIGINT", "distinct": 2,
       "samples": ["0", "1"]}]})");
  return kStaff;
}

// Residents of a survey, counted by their satisfaction, housing type and contact.
const Vocab& SurveyCounts() {
  static const Vocab kSurvey = PeopleFiguresTable(R"({"ref": "survey_counts", "rows": 72,
      "columns": [
      {"name": "Sat", "kind": "text", "db_type": "VARCHAR", "distinct": 3,
       "samples": ["Low", "Medium", "High"]},
      {"name": "Type", "kind": "text", "db_type": "VARCHAR", "distinct": 4,
       "samples": ["Tower", "Apartment", "Atrium", "Terrace"]},
      {"name": "Cont", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["Low", "High"]},
      {"name": "Freq", "kind": "number", "db_type": "BIGINT", "distinct": 50}]})");
  return kSurvey;
}

struct PeopleFigureCase {
  const Vocab& vocab;
  const char* question;
  std::vector<std::string> measures;  // empty: left unread
  std::vector<std::string> groupings;
};

void ExpectPeopleFigureReadings(const std::vector<PeopleFigureCase>& cases) {
  for (const PeopleFigureCase& c : cases) {
    const Parsed parsed = ReadPeopleFigures(c.vocab, c.question);
    if (c.measures.empty()) {
      EXPECT_FALSE(parsed.complete) << c.question;
      continue;
    }
    EXPECT_TRUE(parsed.complete) << c.question;
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(testing::GroupingTexts(parsed.choices), c.groupings) << c.question;
  }
}

// The verb says only that the figure is the thing's own; one of reaching ranks by the peak.
TEST(PeopleFigures, VerbBeforeRankedFigureIsPassedOver) {
  ExpectPeopleFigureReadings({
      {TreeGrowth(),
       "which tree reached the largest circumference?",
       {"max(circumference)"},
       {"tree"}},
      {TreeGrowth(),
       "which tree has reached the smallest circumference?",
       {"min(circumference)"},
       {"tree"}},
      {StoreMonths(), "which store achieved the highest sales?", {"sum(sales)"}, {"store"}},
      {StoreMonths(), "which store recorded the lowest sales?", {"sum(sales)"}, {"store"}},
      {StoreMonths(), "which store produced the most sales?", {"sum(sales)"}, {"store"}},
      {StoreMonths(), "which store gave the highest yield?", {"max(yield)"}, {"store"}},
      // Said with "not", the verb says what the reading lacks.
      {StoreMonths(), "which store never achieved the highest sales?", {}, {}},
      // "showed" may name the showroom visits the reading does not use.
      {StoreMonths(), "which store showed the highest sales?", {}, {}},
  });
}

TEST(PeopleFigures, ParticipleColumnIsTheFigureOfEachPeriod) {
  ExpectPeopleFigureReadings({
      {LabourYears(), "how many people were unemployed in 1950?", {"sum(Unemployed)"}, {}},
      {LabourYears(), "how many were employed in 1948?", {"sum(Employed)"}, {}},
      {LabourYears(), "what was the average number employed in the 1950s?", {"avg(Employed)"}, {}},
      // Rows that are people: "insured" is a mark of each, its people counted.
      {StaffRows(), "how many people were insured in Sales?", {"count(*)"}, {}},
  });
}

// Ranked, the periods are ranked by the participle's column, not grouped with it.
TEST(PeopleFigures, ParticipleColumnRanksThePeriods) {
  ExpectPeopleFigureReadings({
      {LabourYears(), "which year had the most people unemployed?", {"sum(Unemployed)"}, {"Year"}},
      {LabourYears(), "which year had the fewest people employed?", {"sum(Employed)"}, {"Year"}},
      {LabourYears(),
       "in which year was the highest number of people unemployed?",
       {"sum(Unemployed)"},
       {"Year"}},
  });
  // Rows that are people: their department is ranked by a count, as before.
  const Parsed staff =
      ReadPeopleFigures(StaffRows(), "which department had the most people insured?");
  EXPECT_EQ(testing::GroupingTexts(staff.choices), std::vector<std::string>{"department"});
}

TEST(PeopleFigures, CountingVerbOverCombinationsAddsUpTheCounts) {
  ExpectPeopleFigureReadings({
      {SurveyCounts(), "how many residents were surveyed in total?", {"sum(Freq)"}, {}},
      {SurveyCounts(), "how many people were interviewed?", {"sum(Freq)"}, {}},
      // Those not surveyed are not in the table.
      {SurveyCounts(), "how many residents were not surveyed?", {}, {}},
  });
}

}  // namespace
}  // namespace ks::answer
