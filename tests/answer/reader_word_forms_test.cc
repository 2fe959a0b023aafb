// A figure or a cell said in other words than its own: another form of the name's word
// ("unemployment" of unemployed, "priced over" of price), the name's two words the other way
// round ("change in payroll"), and a slug of two names said with the "and" it drops.
#include <gtest/gtest.h>

#include <string>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// A figure said in another form of its name's word: the noun of a participle ("unemployment"
// of unemployed), the participle of a noun before a comparison ("priced over 10000").
Vocab WordFormFiles() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 23, "tables": [
      {"ref": "jobless", "rows": 400, "columns": [
        {"name": "date", "kind": "date", "db_type": "DATE", "distinct": 100, "filled": 400},
        {"name": "industry", "kind": "text", "distinct": 4, "filled": 400,
         "samples": ["Mining", "Finance", "Construction", "Agriculture"]},
        {"name": "unemployed", "kind": "number", "samples": ["734", "1000", "52"]}]},
      {"ref": "gems", "rows": 5000, "columns": [
        {"name": "carat", "kind": "number", "samples": ["0.23", "1.01"]},
        {"name": "cut", "kind": "text", "distinct": 3, "filled": 5000,
         "samples": ["Ideal", "Premium", "Good"]},
        {"name": "price", "kind": "number", "samples": ["326", "18823"]}]},
      {"ref": "payrolls", "rows": 120, "columns": [
        {"name": "month", "kind": "date", "db_type": "DATE", "distinct": 120, "filled": 120},
        {"name": "payroll", "kind": "number", "samples": ["135450", "135762"]},
        {"name": "payroll_change", "kind": "number", "samples": ["282", "312", "-17"]}]}]})"));
}

TEST(ReaderWordForms, ReadsAFiguresNameInAnotherForm) {
  testing::ExpectReadings(WordFormFiles(),
                          {
                              {"what was the average unemployment in mining?",
                               "jobless",
                               {"avg(unemployed)"},
                               {},
                               {"industry = Mining"},
                               true},
                              {"what is the average carat of gems priced over 10000?",
                               "gems",
                               {"avg(carat)"},
                               {},
                               {"price > 10000"},
                               true},
                              {"how many gems are priced at least 500?",
                               "gems",
                               {"count(*)"},
                               {},
                               {"price >= 500"},
                               true},
                              // A name of two words said the other way round.
                              {"what was the total change in payroll?",
                               "payrolls",
                               {"sum(payroll_change)"},
                               {},
                               {},
                               true},
                          });
}

// A form another column's name also begins names neither column; things of a column "priced
// over 5", many rows each, are not the rows priced so.
TEST(ReaderWordForms, LeavesAFormThatNamesNoOneFigure) {
  const Vocab shared = reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 24,
    "tables": [{"ref": "jobless", "rows": 400, "columns": [
      {"name": "unemployed", "kind": "number", "samples": ["734", "1000"]},
      {"name": "unemployment_benefits", "kind": "number", "samples": ["12.5", "80"]}]}]})"));
  const Calendar calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  const Parsed benefits = Parse(shared, "what was the average unemployment?", calendar);
  for (const Measure& measure : benefits.choices.measures) {
    EXPECT_NE(measure.column, "unemployed");
  }
  const Vocab offers = reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 25,
    "tables": [{"ref": "offers", "rows": 900, "columns": [
      {"name": "product_type", "kind": "text", "distinct": 50, "filled": 900},
      {"name": "region", "kind": "text", "distinct": 18, "filled": 900,
       "samples": ["north", "south"]},
      {"name": "price", "kind": "number", "samples": ["4.5", "12"]},
      {"name": "stock", "kind": "number", "samples": ["40", "7"]}]}]})"));
  const Parsed types = Parse(offers, "how many product types priced above 5 are there?", calendar);
  EXPECT_TRUE(testing::FilterTexts(types.choices).empty());
}

// A cell written as a slug of two names, said with the "and" the slug drops.
TEST(ReaderWordForms, ReadsASlugOfTwoNamesSaidWithAnd) {
  const Vocab nations = reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 26,
    "tables": [{"ref": "nations", "rows": 180, "columns": [
      {"name": "country", "kind": "text", "distinct": 180, "filled": 180,
       "samples": ["Albania", "Chad"]},
      {"name": "region", "kind": "text", "distinct": 6, "filled": 180,
       "samples": ["south_asia", "europe_central_asia", "sub_saharan_africa",
                   "middle_east_north_africa"]},
      {"name": "income", "kind": "number", "samples": ["1925", "10620"]}]}]})"));
  testing::ExpectReadings(nations, {
                                       {"what is the average income in europe and central asia?",
                                        "nations",
                                        {"avg(income)"},
                                        {},
                                        {"region = europe_central_asia"},
                                        true},
                                       {"how many countries are in middle east and north africa?",
                                        "nations",
                                        {"count_distinct(country)"},
                                        {},
                                        {"region = middle_east_north_africa"},
                                        true},
                                   });
}

}  // namespace
}  // namespace ks::answer
