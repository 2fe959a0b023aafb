// Tables of trials and measurements: a passive verb of observing the rows ("how many cars were
// tested"), "group" after a value of a few-valued column ("the placebo group"), and rows that
// cross two columns numbered in turn (each subject in each period), where a plural the table
// does not say is no count of its rows, unless the table is a wide one of coded answers; and a
// tally named "f" beside categories.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

Vocab TrialVocab(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 3, "tables": [)") + std::string(table) + "]}"));
}

Parsed ReadTrial(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// Each car's speed and the distance it took to stop.
const Vocab& CarStops() {
  static const Vocab kCars = TrialVocab(R"({"ref": "ds_1_cars", "label": "cars.csv", "rows": 50,
      "columns": [
      {"name": "speed", "kind": "number", "role": "measure", "db_type": "BIGINT", "distinct": 19},
      {"name": "dist", "kind": "number", "role": "measure", "db_type": "BIGINT", "distinct": 35}]})");
  return kCars;
}

// Seizures counted for each of 59 patients in each of four periods, under one of two treatments.
const Vocab& SeizureCounts() {
  static const Vocab kSeizures = TrialVocab(R"({"ref": "ds_2_trial", "label": "trial.csv",
      "rows": 236, "columns": [
      {"name": "y", "kind": "number", "role": "measure", "db_type": "BIGINT", "distinct": 40,
       "least": 0, "most": 102},
      {"name": "age", "kind": "number", "role": "measure", "db_type": "BIGINT", "distinct": 30},
      {"name": "trt", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["placebo", "progabide"]},
      {"name": "period", "kind": "number", "db_type": "BIGINT", "distinct": 4, "least": 1, "most": 4},
      {"name": "subject", "kind": "number", "db_type": "BIGINT", "distinct": 59, "least": 1,
       "most": 59}]})");
  return kSeizures;
}

// Graduates tallied by school rank, sex and what they did next, the tally in a column "f".
const Vocab& GraduateTallies() {
  static const Vocab kGraduates = TrialVocab(R"({"ref": "ds_3_graduates", "label": "graduates.csv",
      "rows": 168, "columns": [
      {"name": "hs", "kind": "text", "db_type": "VARCHAR", "distinct": 3, "samples": ["L", "M", "U"]},
      {"name": "fol", "kind": "text", "db_type": "VARCHAR", "distinct": 7,
       "samples": ["F1", "F2", "F3", "F4", "F5", "F6", "F7"]},
      {"name": "sex", "kind": "text", "db_type": "VARCHAR", "distinct": 2, "samples": ["F", "M"]},
      {"name": "f", "kind": "number", "db_type": "BIGINT", "distinct": 120}]})");
  return kGraduates;
}

// A survey of 60 people, one row each, with answers coded 1 to 4 and 1 to 15 among many other
// columns: the two codes multiply to the rows by chance, and the rows are still the people.
const Vocab& WideSurvey() {
  static const Vocab kSurvey = [] {
    std::string columns =
        R"({"name": "cancer", "kind": "number", "db_type": "BIGINT", "distinct": 2, "least": 0, "most": 1, "samples": ["0", "1"]},
        {"name": "mealsfreq", "kind": "number", "db_type": "BIGINT", "distinct": 4, "least": 1,
         "most": 4},
        {"name": "snacksfreq", "kind": "number", "db_type": "BIGINT", "distinct": 15, "least": 1,
         "most": 15})";
    for (int i = 0; i < 10; ++i) {
      columns += R"(, {"name": "answer)" + std::to_string(i) +
                 R"(", "kind": "number", "db_type": "DOUBLE", "distinct": 50})";
    }
    return TrialVocab(R"({"ref": "ds_4_survey", "label": "survey.csv", "rows": 60, "columns": [)" +
                      columns + "]}");
  }();
  return kSurvey;
}

struct TrialCase {
  const Vocab& vocab;
  const char* question;
  std::vector<std::string> measures;  // empty: left unread
  std::vector<std::string> filters;
};

TEST(TrialTables, Readings) {
  const std::vector<TrialCase> cases = {
      // Observed in the passive, the rows are counted as they are.
      {CarStops(), "how many cars were tested?", {"count(*)"}, {}},
      {CarStops(), "how many cars were measured?", {"count(*)"}, {}},
      // Another verb may say which rows: it stays unread.
      {CarStops(), "how many cars were crashed?", {}, {}},
      // "group" after a treatment says only that the treatment is a group.
      {SeizureCounts(),
       "what was the average age in the placebo group?",
       {"avg(age)"},
       {"trt = placebo"}},
      // Patients and seizures are no rows of a table of each patient in each period.
      {SeizureCounts(), "how many patients were given progabide?", {}, {}},
      {SeizureCounts(), "what was the total number of seizures in the placebo group?", {}, {}},
      // A tally named "f" among categories is what each row counts.
      {GraduateTallies(), "how many graduates are there in all?", {"sum(f)"}, {}},
      {WideSurvey(), "how many respondents have had cancer?", {"count(*)"}, {"cancer = 1"}},
  };
  for (const TrialCase& c : cases) {
    const Parsed parsed = ReadTrial(c.vocab, c.question);
    if (c.measures.empty()) {
      EXPECT_FALSE(parsed.complete) << c.question;
      continue;
    }
    EXPECT_TRUE(parsed.complete) << c.question;
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(testing::FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

// A lake's level by year, with or without the rain of each year beside it.
Vocab LakeYears(bool with_rain) {
  std::string columns = R"({"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 98,
      "filled": 98, "least": 1875, "most": 1972},
      {"name": "level_ft", "kind": "number", "role": "measure", "db_type": "DOUBLE", "distinct": 90,
      "filled": 98})";
  if (with_rain) {
    columns += R"(, {"name": "rain_in", "kind": "number", "role": "measure", "db_type": "DOUBLE",
        "distinct": 90})";
  }
  return TrialVocab(
      R"({"ref": "ds_5_lake_levels", "label": "lake-levels.csv", "rows": 98, "columns": [)" +
      columns + "]}");
}

// A bare comparative of two years asks about the table's one figure; with two figures, or a
// comparative whose figure the table lacks ("warmer"), it is left unread.
TEST(TrialTables, BareComparativeOfTwoYears) {
  const Vocab one = LakeYears(false);
  const Vocab two = LakeYears(true);
  const Parsed higher = ReadTrial(one, "was the lake higher in 1880 or in 1950?");
  ASSERT_TRUE(higher.complete);
  EXPECT_EQ(testing::MeasureTexts(higher.choices), std::vector<std::string>{"sum(level_ft)"});
  EXPECT_EQ(testing::GroupingTexts(higher.choices), std::vector<std::string>{"year"});
  ASSERT_TRUE(higher.choices.top.has_value());
  EXPECT_FALSE(higher.choices.top->asc);
  const Parsed lower = ReadTrial(one, "was it lower in 1880 or 1950?");
  ASSERT_TRUE(lower.complete);
  ASSERT_TRUE(lower.choices.top.has_value());
  EXPECT_TRUE(lower.choices.top->asc);
  EXPECT_FALSE(ReadTrial(two, "was the lake higher in 1880 or in 1950?").complete);
  EXPECT_FALSE(ReadTrial(one, "was the lake warmer in 1880 or in 1950?").complete);
}

}  // namespace
}  // namespace ks::answer
