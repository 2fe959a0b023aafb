// Which of two groups named by their cells: the options counted as kinds of the noun said after
// them ("male or female students"), and a figure that stands alone compared where a condition
// keeps one row of each option in a table holding every pair of values once.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

Vocab EitherGroupsTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 11, "tables": [)") + std::string(table) + "]}"));
}

Parsed ReadEitherGroups(const Vocab& vocab, const char* question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// How many pupils of each sex wear each shoe colour: a tally per combination.
const Vocab& ShoeTallies() {
  static const Vocab kTallies = EitherGroupsTable(R"({"ref": "shoe_tallies", "rows": 6,
      "columns": [
      {"name": "shoes", "kind": "text", "db_type": "VARCHAR", "distinct": 3,
       "samples": ["Red", "Black", "White"]},
      {"name": "sex", "kind": "text", "db_type": "VARCHAR", "distinct": 2,
       "samples": ["Male", "Female"]},
      {"name": "freq", "kind": "number", "db_type": "BIGINT", "distinct": 6}]})");
  return kTallies;
}

// Injury rates of each age band and population, every pair of the two held once.
const Vocab& InjuryRates() {
  static const Vocab kRates = EitherGroupsTable(R"({"ref": "health_survey", "rows": 12,
      "columns": [
      {"name": "age_band", "kind": "text", "db_type": "VARCHAR", "distinct": 3, "filled": 12,
       "samples": ["20-29", "30-39", "40-49"]},
      {"name": "population", "kind": "text", "db_type": "VARCHAR", "distinct": 4, "filled": 12,
       "samples": ["Coastal Male", "Coastal Female", "Inland Male", "Inland Female"]},
      {"name": "injury_rate", "kind": "number", "db_type": "DOUBLE", "distinct": 12,
       "filled": 12}]})");
  return kRates;
}

// The same rates with some pairs held on several rows (by year): a band's condition may keep
// several rows of an option.
const Vocab& InjuryRatesByYear() {
  static const Vocab kRates = EitherGroupsTable(R"({"ref": "health_survey_by_year", "rows": 30,
      "columns": [
      {"name": "age_band", "kind": "text", "db_type": "VARCHAR", "distinct": 3, "filled": 30,
       "samples": ["20-29", "30-39", "40-49"]},
      {"name": "population", "kind": "text", "db_type": "VARCHAR", "distinct": 4, "filled": 30,
       "samples": ["Coastal Male", "Coastal Female", "Inland Male", "Inland Female"]},
      {"name": "injury_rate", "kind": "number", "db_type": "DOUBLE", "distinct": 30,
       "filled": 30}]})");
  return kRates;
}

TEST(EitherGroups, OptionsCountedAsKindsOfTheNounAfterThem) {
  ExpectReadings(ShoeTallies(), {
                                    {.question = "are there more male or female students "
                                                 "with red shoes?",
                                     .table = "shoe_tallies",
                                     .measures = {"sum(freq)"},
                                     .groupings = {"sex"},
                                     .filters = {"sex in Male|Female", "shoes = Red"},
                                     .complete = true,
                                     .top = "1"},
                                    {.question = "are there fewer female or male pupils?",
                                     .table = "shoe_tallies",
                                     .measures = {"sum(freq)"},
                                     .groupings = {"sex"},
                                     .filters = {"sex in Female|Male"},
                                     .complete = true,
                                     .top = "1 asc"},
                                });
  // A noun naming a kind among those counted may be a condition the table cannot read.
  for (const char* question : {"are there more male or female smokers with red shoes?",
                               "are there more male or female runners?"}) {
    EXPECT_FALSE(ReadEitherGroups(ShoeTallies(), question).complete) << question;
  }
}

TEST(EitherGroups, FigureOfOneRowEachUnderACondition) {
  ExpectReadings(InjuryRates(),
                 {
                     {.question = "in the 30-39 age band, who had the higher injury rate, "
                                  "coastal males or inland males?",
                      .table = "health_survey",
                      .measures = {"avg(injury_rate)"},
                      .groupings = {"population"},
                      .filters = {"age_band = 30-39", "population in Coastal Male|Inland Male"},
                      .complete = true,
                      .top = "1"},
                     {.question = "which had the lower injury rate in the 20-29 age band, "
                                  "inland female or coastal female?",
                      .table = "health_survey",
                      .measures = {"avg(injury_rate)"},
                      .groupings = {"population"},
                      .filters = {"age_band = 20-29", "population in Inland Female|Coastal Female"},
                      .complete = true,
                      .top = "1 asc"},
                 });
  // Where a condition may keep several rows of an option, the rate of each is not one cell.
  const char* question =
      "in the 30-39 age band, who had the higher injury rate, coastal males or inland males?";
  EXPECT_FALSE(ReadEitherGroups(InjuryRatesByYear(), question).complete);
}

}  // namespace
}  // namespace ks::answer
