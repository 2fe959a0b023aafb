// Yes or no columns named by what befell the row, read in the forms of its verb ("survived",
// "smokers", "did not survive", "died"), a flag named by an adjective before the figure it
// qualifies ("a low birth weight"), a flag had ("have had asthma"), cells said as plurals that
// take no "s" ("children"), and the columns of one event in the singular that hold when it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// One row per person: a flag kept as true or false, one as 0 and 1, a flag with blanks, and a
// column of two kinds of people.
Vocab FlagVerbPeople() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 41, "tables": [
      {"ref": "voyagers", "rows": 800, "columns": [
        {"name": "name", "kind": "text", "distinct": 800, "filled": 800},
        {"name": "deck", "kind": "text", "distinct": 3, "filled": 800,
         "samples": ["Upper", "Middle", "Lower"]},
        {"name": "sex", "kind": "text", "distinct": 2, "filled": 800,
         "samples": ["Male", "Female"]},
        {"name": "age_band", "kind": "text", "distinct": 2, "filled": 800,
         "samples": ["Child", "Adult"]},
        {"name": "fare", "kind": "number", "samples": ["7.25", "71.3"]},
        {"name": "Survived", "kind": "bool", "distinct": 2, "filled": 800,
         "samples": ["true", "false"]}]},
      {"ref": "patients", "rows": 300, "columns": [
        {"name": "city", "kind": "text", "distinct": 3, "filled": 300,
         "samples": ["Leeds", "York", "Hull"]},
        {"name": "age", "kind": "number", "samples": ["34", "51", "29"]},
        {"name": "weight", "kind": "number", "samples": ["61.5", "88.2"]},
        {"name": "smoke", "kind": "number", "distinct": 2, "filled": 300, "samples": ["0", "1"]},
        {"name": "asthma", "kind": "number", "distinct": 2, "filled": 300, "samples": ["1", "0"]},
        {"name": "low", "kind": "number", "distinct": 2, "filled": 300, "samples": ["0", "1"]},
        {"name": "treated", "kind": "text", "distinct": 2, "filled": 240,
         "samples": ["Yes", "No"]},
        {"name": "diabetes", "kind": "text", "distinct": 2, "filled": 250,
         "samples": ["Yes", "No"]}]}]})"));
}

TEST(ReaderFlagVerbs, ReadsTheVerbOfAFlag) {
  testing::ExpectReadings(
      FlagVerbPeople(),
      {
          {"how many people survived?", "voyagers", {"count(*)"}, {}, {"Survived = true"}, true},
          {"how many voyagers did not survive?",
           "voyagers",
           {"count(*)"},
           {},
           {"Survived = false"},
           true},
          // The opposite verb keeps the rows whose flag is no.
          {"how many died on the lower deck?",
           "voyagers",
           {"count(*)"},
           {},
           {"Survived = false", "deck = Lower"},
           true},
          {"which deck had the most survivors?",
           "voyagers",
           {"count(*)"},
           {"deck"},
           {"Survived = true"},
           true},
          {"how many patients smoked?", "patients", {"count(*)"}, {}, {"smoke = 1"}, true},
          {"how many patients in york have never smoked?",
           "patients",
           {"count(*)"},
           {},
           {"city = York", "smoke = 0"},
           true},
          {"how many smokers are there in leeds?",
           "patients",
           {"count(*)"},
           {},
           {"city = Leeds", "smoke = 1"},
           true},
          {"what is the average weight of non-smokers?",
           "patients",
           {"avg(weight)"},
           {},
           {"smoke = 0"},
           true},
          {"how many patients smoked during pregnancy?",
           "patients",
           {"count(*)"},
           {},
           {"smoke = 1"},
           true},
      });
}

// A flag named by the opposite verb's past form keeps its no rows for the verb.
TEST(ReaderFlagVerbs, ReadsTheOppositeOfAFlagNamedByItsPastForm) {
  const Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 45,
    "tables": [{"ref": "patients", "rows": 120, "columns": [
      {"name": "ward", "kind": "text", "distinct": 3, "filled": 120,
       "samples": ["East", "West", "North"]},
      {"name": "died", "kind": "number", "distinct": 2, "filled": 120, "samples": ["0", "1"]}]}]})"));
  testing::ExpectReadings(
      vocab, {
                 {"how many patients died?", "patients", {"count(*)"}, {}, {"died = 1"}, true},
                 {"how many patients survived?", "patients", {"count(*)"}, {}, {"died = 0"}, true},
             });
}

TEST(ReaderFlagVerbs, ReadsAFlagHadOrQualifyingAFigure) {
  testing::ExpectReadings(
      FlagVerbPeople(),
      {
          {"how many patients have had asthma?",
           "patients",
           {"count(*)"},
           {},
           {"asthma = 1"},
           true},
          {"how many patients with asthma are there?",
           "patients",
           {"count(*)"},
           {},
           {"asthma = 1"},
           true},
          {"how many patients without asthma are there?",
           "patients",
           {"count(*)"},
           {},
           {"asthma = 0"},
           true},
          {"how many patients did not have asthma?",
           "patients",
           {"count(*)"},
           {},
           {"asthma = 0"},
           true},
          {"how many patients in hull never had asthma?",
           "patients",
           {"count(*)"},
           {},
           {"asthma = 0", "city = Hull"},
           true},
          // The plain form after "did" is the flag's own name, read first as its sum.
          {"how many patients did not smoke?", "patients", {"count(*)"}, {}, {"smoke = 0"}, true},
          {"how many patients had a low birth weight?",
           "patients",
           {"count(*)"},
           {},
           {"low = 1"},
           true},
      });
}

TEST(ReaderFlagVerbs, ReadsACellSaidAsAPluralWithoutS) {
  testing::ExpectReadings(FlagVerbPeople(), {
                                                {"how many children survived?",
                                                 "voyagers",
                                                 {"count(*)"},
                                                 {},
                                                 {"Survived = true", "age_band = Child"},
                                                 true},
                                                {"how many children were on the upper deck?",
                                                 "voyagers",
                                                 {"count(*)"},
                                                 {},
                                                 {"age_band = Child", "deck = Upper"},
                                                 true},
                                            });
}

// A flag said "not" of the rows keeps only its no where some cells are blank, and says that the
// blanks are neither.
TEST(ReaderFlagVerbs, NegatedFlagWithBlanksKeepsItsNoAndSaysSo) {
  const Calendar calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  const Parsed parsed = Parse(FlagVerbPeople(), "how many patients were not treated?", calendar);
  const std::vector<std::string> filters = testing::FilterTexts(parsed.choices);
  EXPECT_NE(std::find(filters.begin(), filters.end(), "treated = No"), filters.end());
  ASSERT_EQ(parsed.choices.notes.size(), 1u);
  EXPECT_NE(parsed.choices.notes.front().find("counted as neither yes nor no"), std::string::npos);
}

// A thing said not had, over a flag with blank cells, may mean its no or its blanks, and a
// blank there is not known either way, so neither is read; "-er" alone is as often a
// comparative ("lower" of low) as a doer.
TEST(ReaderFlagVerbs, LeavesWhatTheFlagCannotSaySurely) {
  const Vocab vocab = FlagVerbPeople();
  const Calendar calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  const struct {
    const char* question;
    const char* not_read;
  } cases[] = {
      {"how many patients did not have diabetes?", "diabetes is_null "},
      {"how many patients did not have diabetes?", "diabetes = No"},
      {"how many patients have a lower weight?", "low = 1"},
  };
  for (const auto& [question, not_read] : cases) {
    const std::vector<std::string> filters =
        testing::FilterTexts(Parse(vocab, question, calendar).choices);
    EXPECT_EQ(std::find(filters.begin(), filters.end(), not_read), filters.end()) << question;
  }
}

// A figure first read as its sum and then as a condition leaves the rows counted, said by
// their noun.
TEST(ReaderFlagVerbs, CountsTheRowsNamedOnceAFigureBecomesACondition) {
  const Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 44,
    "tables": [{"ref": "air_samples", "rows": 150, "columns": [
      {"name": "month", "kind": "number", "distinct": 5, "filled": 150,
       "samples": ["5", "6", "7", "8", "9"]},
      {"name": "ozone", "kind": "number", "filled": 113, "samples": ["41", "36", "12"]},
      {"name": "wind", "kind": "number", "filled": 150, "samples": ["7.4", "8"]}]}]})"));
  testing::ExpectReadings(vocab, {
                                     {"how many rows have no ozone reading?",
                                      "air_samples",
                                      {"count(*)"},
                                      {},
                                      {"ozone is_null "},
                                      true},
                                 });
}

// Rows that are tallies ("freq") are not the people a flag's verb counts.
TEST(ReaderFlagVerbs, DeclinesCountingTallyRows) {
  const Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 42,
    "tables": [{"ref": "crossings", "rows": 32, "columns": [
      {"name": "class", "kind": "text", "distinct": 4, "filled": 32,
       "samples": ["1st", "2nd", "3rd", "Crew"]},
      {"name": "age_band", "kind": "text", "distinct": 2, "filled": 32,
       "samples": ["Child", "Adult"]},
      {"name": "survived", "kind": "bool", "distinct": 2, "filled": 32,
       "samples": ["true", "false"]},
      {"name": "freq", "kind": "number", "samples": ["0", "35", "118"]}]}]})"));
  const Calendar calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  for (const char* question :
       {"which class had the most survivors?", "how many children in 3rd class survived?"}) {
    EXPECT_FALSE(Parse(vocab, question, calendar).complete) << question;
  }
}

// A column of one event in the singular holding day numbers says when it befell each row: no
// sum of it counts the rows it befell. One named in the plural, holding small tallies, may be
// added up.
TEST(ReaderFlagVerbs, DeclinesSummingWhenAnEventWas) {
  const auto cohort = [](const char* death_samples, const char* death_name = "death") {
    return reader::VocabFromJson(nlohmann::json::parse(StrCat(R"({"source_id": 43,
      "tables": [{"ref": "patients", "rows": 2800, "columns": [
        {"name": "region", "kind": "text", "distinct": 4, "filled": 2800,
         "samples": ["North", "South", "East", "West"]},
        {"name": "diag", "kind": "number", "distinct": 1700, "filled": 2800},
        {"name": ")",
                                                              death_name, R"(", "kind": "number",
         "distinct": 1100, "filled": 2800, "samples": )",
                                                              death_samples, R"(},
        {"name": "status", "kind": "text", "distinct": 2, "filled": 2800,
         "samples": ["D", "A"]}]}]})")));
  };
  const Calendar calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  for (const char* samples : {"[]", R"(["11081", "9983", "10905"])"}) {
    const Vocab vocab = cohort(samples);
    for (const char* question :
         {"how many patients died?", "how many patients in the north had died?"}) {
      EXPECT_FALSE(Parse(vocab, question, calendar).complete) << question << " " << samples;
    }
  }
  const Parsed tallies =
      Parse(cohort(R"(["3", "12", "0"])", "deaths"), "how many patients died?", calendar);
  EXPECT_EQ(testing::MeasureTexts(tallies.choices), std::vector<std::string>{"sum(deaths)"});
  EXPECT_TRUE(tallies.complete);
}

}  // namespace
}  // namespace ks::answer
