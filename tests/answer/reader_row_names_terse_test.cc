// Which column names the rows where two text columns each name every row, everyday measure words
// said of terse column names ("strongest" of mag, "city mileage" of MPG.city), and days counted
// as the rows of a table that numbers its months and days without a date.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;

Vocab RowNamesTerseTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 6, "tables": [)") + std::string(table) + "]}"));
}

Parsed ReadRowNamesTerse(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// Cars named twice: the full name ("Volta Zip") and the model alone ("Zip"); the maker repeats.
// Each price is kept with the bounds of its range.
const Vocab& NamedTwiceCars() {
  static const Vocab kCars = RowNamesTerseTable(R"({"ref": "cars", "rows": 6, "columns": [
      {"name": "Maker", "kind": "text", "distinct": 3, "filled": 6,
       "samples": ["Volta", "Harlan", "Pike"]},
      {"name": "Model", "kind": "text", "distinct": 6, "filled": 6,
       "samples": ["Zip", "Grand", "Rover", "Trek", "Dart 2", "Vista"]},
      {"name": "Kind", "kind": "text", "distinct": 4, "filled": 6,
       "samples": ["Small", "Large", "Midsize", "Van"]},
      {"name": "Min.Price", "kind": "number", "db_type": "DOUBLE"},
      {"name": "Price", "kind": "number", "db_type": "DOUBLE"},
      {"name": "Max.Price", "kind": "number", "db_type": "DOUBLE"},
      {"name": "MPG.city", "kind": "number", "db_type": "BIGINT"},
      {"name": "MPG.highway", "kind": "number", "db_type": "BIGINT"},
      {"name": "Built", "kind": "text", "distinct": 2, "filled": 6,
       "samples": ["USA", "non-USA"]},
      {"name": "Make", "kind": "text", "distinct": 6, "filled": 6,
       "samples": ["Volta Zip", "Volta Grand", "Harlan Rover", "Harlan Trek", "Pike Dart 2",
                   "Pike Vista"]}]})");
  return kCars;
}

// Two columns that each name every car, neither inside the other: which one is meant is open.
const Vocab& TwoUnrelatedNames() {
  static const Vocab kCars = RowNamesTerseTable(R"({"ref": "usedcars", "rows": 4, "columns": [
      {"name": "Maker", "kind": "text", "distinct": 2, "filled": 4, "samples": ["Volta", "Pike"]},
      {"name": "Model", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["Zip", "Grand", "Dart", "Vista"]},
      {"name": "Plate", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["KX 101", "KX 102", "LM 7", "LM 9"]},
      {"name": "Cost", "kind": "number", "db_type": "DOUBLE"}]})");
  return kCars;
}

// Fuel economy beside the miles each car has run: "mileage" may mean either.
const Vocab& MilesRunCars() {
  static const Vocab kCars = RowNamesTerseTable(R"({"ref": "fleet", "rows": 20, "columns": [
      {"name": "unit", "kind": "text", "distinct": 20, "filled": 20,
       "samples": ["F-01", "F-02", "F-03"]},
      {"name": "mpg_city", "kind": "number", "db_type": "DOUBLE"},
      {"name": "mpg_highway", "kind": "number", "db_type": "DOUBLE"},
      {"name": "odometer_miles", "kind": "number", "db_type": "BIGINT"}]})");
  return kCars;
}

// Tremors with terse names: mag for magnitude.
const Vocab& TerseTremors() {
  static const Vocab kTremors = RowNamesTerseTable(R"({"ref": "tremors", "rows": 50, "columns": [
      {"name": "lat", "kind": "number", "db_type": "DOUBLE"},
      {"name": "long", "kind": "number", "db_type": "DOUBLE"},
      {"name": "depth", "kind": "number", "db_type": "BIGINT"},
      {"name": "mag", "kind": "number", "db_type": "DOUBLE"},
      {"name": "stations", "kind": "number", "db_type": "BIGINT"}]})");
  return kTremors;
}

// Plant trials with terse names: len for length, lon for longitude.
const Vocab& TerseTrials() {
  static const Vocab kTrials = RowNamesTerseTable(R"({"ref": "trials", "rows": 30, "columns": [
      {"name": "len", "kind": "number", "db_type": "DOUBLE"},
      {"name": "feed", "kind": "text", "distinct": 2, "samples": ["AB", "CD"]},
      {"name": "dose", "kind": "number", "db_type": "DOUBLE", "distinct": 3}]})");
  return kTrials;
}

const Vocab& TerseSites() {
  static const Vocab kSites = RowNamesTerseTable(R"({"ref": "sites", "rows": 30, "columns": [
      {"name": "site", "kind": "text", "distinct": 30, "filled": 30,
       "samples": ["Alder", "Birch", "Cedar"]},
      {"name": "lat", "kind": "number", "db_type": "DOUBLE"},
      {"name": "lon", "kind": "number", "db_type": "DOUBLE"}]})");
  return kSites;
}

TEST(RowNamesTerse, FullerOfTwoNamingColumnsNamesTheRows) {
  const Parsed cheapest = ReadRowNamesTerse(NamedTwiceCars(), "which car is the cheapest?");
  EXPECT_EQ(GroupingTexts(cheapest.choices), std::vector<std::string>{"Make"});
  // The price itself ranks, not the low bound of its range.
  EXPECT_EQ(MeasureTexts(cheapest.choices), std::vector<std::string>{"min(Price)"});
  EXPECT_TRUE(cheapest.complete);
  // Neither name holds the other: the question is left unread rather than ranked by either.
  const Parsed open = ReadRowNamesTerse(TwoUnrelatedNames(), "which car is the cheapest?");
  EXPECT_TRUE(open.choices.groupings.empty());
  EXPECT_FALSE(open.complete);
}

TEST(RowNamesTerse, MileageSaysTheFigureInMilesPerGallon) {
  struct Case {
    const char* question;
    std::vector<std::string> measures, groupings;
  };
  const Case cases[] = {
      {"what is the average highway mileage?", {"avg(MPG.highway)"}, {}},
      {"what is the average city gas mileage?", {"avg(MPG.city)"}, {}},
      {"what is the average highway fuel economy?", {"avg(MPG.highway)"}, {}},
      {"which kind of car gets the best average city mileage?", {"avg(MPG.city)"}, {"Kind"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRowNamesTerse(NamedTwiceCars(), c.question);
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_TRUE(parsed.complete) << c.question;
  }
  const Parsed outside = ReadRowNamesTerse(
      NamedTwiceCars(), "what is the average highway mileage of cars built outside the usa?");
  EXPECT_EQ(MeasureTexts(outside.choices), std::vector<std::string>{"avg(MPG.highway)"});
  EXPECT_EQ(FilterTexts(outside.choices), std::vector<std::string>{"Built != USA"});
  // Beside the miles run, "mileage" is no sure fuel economy; "fuel economy" still is.
  const Parsed run = ReadRowNamesTerse(MilesRunCars(), "what is the average city mileage?");
  EXPECT_FALSE(run.complete);
  const Parsed economy =
      ReadRowNamesTerse(MilesRunCars(), "what is the average city fuel economy?");
  EXPECT_EQ(MeasureTexts(economy.choices), std::vector<std::string>{"avg(mpg_city)"});
}

TEST(RowNamesTerse, SuperlativesRankByTerseNamesOfTheirKind) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    std::vector<std::string> measures;
  };
  const Case cases[] = {
      {TerseTremors(), "what was the strongest magnitude recorded?", {"max(mag)"}},
      {TerseTremors(), "what was the weakest magnitude?", {"min(mag)"}},
      {TerseTrials(), "what was the longest length?", {"max(len)"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRowNamesTerse(c.vocab, c.question);
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_TRUE(parsed.complete) << c.question;
  }
  const Parsed deep = ReadRowNamesTerse(TerseTremors(), "how deep was the strongest tremor?");
  EXPECT_EQ(MeasureTexts(deep.choices), std::vector<std::string>{"max(mag)"});
  EXPECT_EQ(GroupingTexts(deep.choices), std::vector<std::string>{"depth"});
  // "long" and "lon" are no cut of length: the longitude is never ranked as a length.
  const Parsed longest = ReadRowNamesTerse(TerseSites(), "which site is the longest?");
  for (const std::string& measure : MeasureTexts(longest.choices)) {
    EXPECT_EQ(measure.find("lon"), std::string::npos) << measure;
  }
  EXPECT_FALSE(longest.complete);
}

// A table of daily readings numbered by month and day, with no date: its rows are days.
const Vocab& NumberedDays() {
  static const Vocab kDays = RowNamesTerseTable(R"({"ref": "air_readings", "rows": 150,
      "columns": [
      {"name": "Ozone", "kind": "number", "db_type": "BIGINT", "filled": 110},
      {"name": "Wind", "kind": "number", "db_type": "DOUBLE"},
      {"name": "Month", "kind": "number", "db_type": "BIGINT", "distinct": 5},
      {"name": "Day", "kind": "number", "db_type": "BIGINT", "distinct": 31}]})");
  return kDays;
}

// Readings numbered by a reading number and no day: "days" are no rows of it.
const Vocab& NumberedReadings() {
  static const Vocab kReadings = RowNamesTerseTable(R"({"ref": "air_readings", "rows": 150,
      "columns": [
      {"name": "Ozone", "kind": "number", "db_type": "BIGINT", "filled": 110},
      {"name": "Wind", "kind": "number", "db_type": "DOUBLE"},
      {"name": "Reading", "kind": "number", "db_type": "BIGINT", "distinct": 150}]})");
  return kReadings;
}

TEST(RowNamesTerse, DaysNumberedWithoutADateAreTheRows) {
  struct Case {
    const char* question;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"how many days have no ozone reading?", {"Ozone is_null "}},
      {"how many days have an ozone reading?", {"Ozone not_null "}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRowNamesTerse(NumberedDays(), c.question);
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_TRUE(parsed.complete) << c.question;
  }
  const Parsed other =
      ReadRowNamesTerse(NumberedReadings(), "how many days have no ozone reading?");
  EXPECT_FALSE(other.complete);
}

}  // namespace
}  // namespace ks::answer
