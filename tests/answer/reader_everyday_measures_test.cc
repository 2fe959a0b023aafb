// Everyday words for a measure its header does not hold: rain for precipitation, how hot or cold
// for a temperature's extreme or bound, the verb of a delay before its bound, "started last" over a
// start column, "the stock" of a table of one traded thing's prices, and a party said by the
// word its short code begins.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::MeasureTexts;

Vocab EverydayMeasuresFile(std::string_view table) { return testing::FileVocab(table, 3); }

Parsed ReadEverydayMeasures(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// Two towns' days: the sky of each day is a cell, the rain an amount.
constexpr std::string_view kTownDays = R"({"ref": "town_days", "rows": 6, "columns": [
    {"name": "town", "kind": "text", "distinct": 2, "samples": ["Arden", "Bexley"]},
    {"name": "day", "kind": "date", "role": "date"},
    {"name": "precipitation", "kind": "number", "samples": ["0.0", "4.2"]},
    {"name": "temp_high", "kind": "number", "samples": ["12.5", "20.1"]},
    {"name": "temp_low", "kind": "number", "samples": ["1.5", "8.0"]},
    {"name": "sky", "kind": "text", "distinct": 3, "samples": ["sun", "fog", "cloud"]}]})";

// The same, where a cell says "rain": "rain" is then the day's weather, never the amount.
constexpr std::string_view kRainyCells = R"({"ref": "town_days", "rows": 6, "columns": [
    {"name": "town", "kind": "text", "distinct": 2, "samples": ["Arden", "Bexley"]},
    {"name": "precipitation", "kind": "number", "samples": ["0.0", "4.2"]},
    {"name": "sky", "kind": "text", "distinct": 3, "samples": ["sun", "rain", "fog"]}]})";

// Rain kept apart from the whole precipitation.
constexpr std::string_view kRainApart = R"({"ref": "gauges", "rows": 6, "columns": [
    {"name": "gauge", "kind": "text", "samples": ["North", "South"]},
    {"name": "precipitation", "kind": "number", "samples": ["0.0", "4.2"]},
    {"name": "rain_mm", "kind": "number", "samples": ["0.0", "3.9"]}]})";

TEST(EverydayMeasures, RainIsThePrecipitationOnlyWhereNothingElseSaysRain) {
  struct Case {
    std::string_view table;
    const char* question;
    std::vector<std::string> measures;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {kTownDays,
       "what was the total rainfall in arden?",
       {"sum(precipitation)"},
       {"town = Arden"}},
      {kTownDays, "how much rain fell in bexley?", {"sum(precipitation)"}, {"town = Bexley"}},
      // A cell says rain: the rows of rainy days are meant, never an amount.
      {kRainyCells,
       "how many days did it rain in arden?",
       {"count(*)"},
       {"sky = rain", "town = Arden"}},
      {kRainApart, "what was the total rain?", {"sum(rain_mm)"}, {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadEverydayMeasures(EverydayMeasuresFile(c.table), c.question);
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures)
        << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

TEST(EverydayMeasures, HowHotOrColdAsksForTheExtremeOfTheTemperature) {
  // Two temperatures, neither of which says an extreme.
  constexpr std::string_view kAirAndWater = R"({"ref": "buoys", "rows": 6, "columns": [
      {"name": "buoy", "kind": "text", "samples": ["B1", "B2"]},
      {"name": "temp_air", "kind": "number", "samples": ["12.5", "20.1"]},
      {"name": "temp_water", "kind": "number", "samples": ["10.5", "14.1"]}]})";
  struct Case {
    std::string_view table;
    const char* question;
    std::vector<std::string> measures;  // empty: no extreme is read
  };
  const Case cases[] = {
      {kTownDays, "what was the hottest temperature in arden?", {"max(temp_high)"}},
      {kTownDays, "what was the coldest temperature?", {"min(temp_low)"}},
      {kTownDays, "what was the warmest temp low?", {"max(temp_low)"}},
      {kTownDays, "what was the coolest temp high in bexley?", {"min(temp_high)"}},
      // The air or the water: nothing says which.
      {kAirAndWater, "what was the hottest temperature?", {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadEverydayMeasures(EverydayMeasuresFile(c.table), c.question);
    if (c.measures.empty()) {
      EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
      continue;
    }
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures)
        << c.question << " " << parsed.Json().dump();
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

TEST(EverydayMeasures, HotterOrColderThanANumberBoundsTheTemperature) {
  constexpr std::string_view kFahrenheit = R"({"ref": "readings", "rows": 6, "columns": [
      {"name": "station", "kind": "text", "samples": ["S1", "S2"]},
      {"name": "temp_f", "kind": "number", "samples": ["52.5", "70.1"]}]})";
  struct Case {
    std::string_view table;
    const char* question;
    std::vector<std::string> filters;  // empty: no bound is read
  };
  const Case cases[] = {
      {kTownDays,
       "how many days were hotter than 25 degrees in arden?",
       {"temp_high > 25", "town = Arden"}},
      {kTownDays, "how many days were colder than -5?", {"temp_low < -5"}},
      {kFahrenheit, "how many readings were warmer than 60 degrees fahrenheit?", {"temp_f > 60"}},
      // The header keeps Fahrenheit: a bound in Celsius is not on it.
      {kFahrenheit, "how many readings were warmer than 20 degrees celsius?", {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadEverydayMeasures(EverydayMeasuresFile(c.table), c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.complete, !c.filters.empty()) << c.question;
  }
}

TEST(EverydayMeasures, TheVerbOfADelayBoundsIt) {
  const auto trains = [](std::string_view delay) {
    return StrCat(R"({"ref": "trains", "rows": 50, "columns": [
        {"name": "train", "kind": "text", "samples": ["IC 101", "RE 7"]},
        {"name": ")",
                  delay, R"(", "kind": "number", "samples": ["3", "-2", "45"]},
        {"name": "distance", "kind": "number", "samples": ["120", "80"]}]})");
  };
  struct Case {
    std::string delay;
    const char* question;
    std::vector<std::string> filters;  // empty: no bound is read
  };
  const Case cases[] = {
      {"delay", "how many trains were delayed by more than 30 minutes?", {"delay > 30"}},
      {"delay", "how many trains were delayed by at least 5 mins?", {"delay >= 5"}},
      {"delay_hrs", "how many trains were delayed by more than 2 hours?", {"delay_hrs > 2"}},
      // A header that says no unit keeps minutes; one that says another unit keeps its own.
      {"delay", "how many trains were delayed by more than 2 hours?", {}},
      {"delay_min", "how many trains were delayed by more than 2 hours?", {}},
      // What the number counts is no time: nothing says the delay is meant.
      {"delay", "how many trains were delayed by more than 30 passengers?", {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadEverydayMeasures(EverydayMeasuresFile(trains(c.delay)), c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.complete, !c.filters.empty()) << c.question;
  }
}

TEST(EverydayMeasures, StartedOrEndedAtAnEdgeRanksByThatColumn) {
  constexpr std::string_view kReigns = R"({"ref": "rulers", "rows": 5, "columns": [
      {"name": "name", "kind": "text", "distinct": 5, "filled": 5,
       "samples": ["Ada", "Bren", "Cato", "Dara", "Evan"]},
      {"name": "start", "kind": "number", "samples": ["1401", "1420"]},
      {"name": "end", "kind": "number", "samples": ["1420", "1433"]}]})";
  // Two columns say when a row started: which one is meant is not said.
  constexpr std::string_view kTwoStarts = R"({"ref": "rulers", "rows": 5, "columns": [
      {"name": "name", "kind": "text", "distinct": 5, "filled": 5,
       "samples": ["Ada", "Bren", "Cato", "Dara", "Evan"]},
      {"name": "start", "kind": "number", "samples": ["1401", "1420"]},
      {"name": "start_date", "kind": "date"}]})";
  struct Case {
    std::string_view table;
    const char* question;
    std::vector<std::string> measures;  // empty: no ranking is read
    std::string top;
  };
  const Case cases[] = {
      {kReigns, "which ruler started last?", {"max(start)"}, "1"},
      {kReigns, "which ruler began first?", {"min(start)"}, "1 asc"},
      {kReigns, "who ended first?", {"min(end)"}, "1 asc"},
      {kTwoStarts, "which ruler started last?", {}, ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadEverydayMeasures(EverydayMeasuresFile(c.table), c.question);
    if (c.measures.empty()) {
      EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
      continue;
    }
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures)
        << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(testing::GroupingTexts(parsed.choices), std::vector<std::string>{"name"})
        << c.question;
    EXPECT_EQ(testing::TopText(parsed.choices), c.top) << c.question;
    EXPECT_TRUE(parsed.complete) << c.question;
  }
}

TEST(EverydayMeasures, TheStockOfATableOfOneTradedThingsPricesIsThatThing) {
  const auto prices = [](std::string_view more) {
    return StrCat(R"({"ref": "prices", "rows": 40, "columns": [
        {"name": "date", "kind": "date", "role": "date"},)",
                  more, R"(
        {"name": "open", "kind": "number", "samples": ["28.7", "30.04"]},
        {"name": "high", "kind": "number", "samples": ["30.05", "30.13"]},
        {"name": "low", "kind": "number", "samples": ["28.45", "28.3"]},
        {"name": "close", "kind": "number", "samples": ["30.04", "29.63"]}]})");
  };
  const char* question = "how many days did the stock close above 30?";
  const Parsed one = ReadEverydayMeasures(EverydayMeasuresFile(prices("")), question);
  EXPECT_EQ(FilterTexts(one.choices), std::vector<std::string>{"close > 30"}) << one.Json().dump();
  EXPECT_TRUE(one.complete) << one.Json().dump();
  // Several traded things: which one is "the stock" is not said.
  const Parsed several = ReadEverydayMeasures(
      EverydayMeasuresFile(
          prices(R"({"name": "symbol", "kind": "text", "samples": ["AAA", "BBB"]},)")),
      question);
  EXPECT_FALSE(several.complete) << several.Json().dump();
}

TEST(EverydayMeasures, AWordBeginningWithOneShortCodeKeepsThatCode) {
  const auto candidates = [](std::string_view party) {
    return StrCat(R"({"ref": "candidates", "rows": 40, "columns": [
        {"name": "candidate", "kind": "text", "distinct": 40, "samples": ["Ann Vale", "Joe Lark"]},
        {"name": "state", "kind": "text", "distinct": 2, "samples": ["DE", "RI"]},
        {"name": "party", "kind": "text", )",
                  party, R"(},
        {"name": "receipts", "kind": "number", "samples": ["3500", "0"]}]})");
  };
  const std::string codes = R"("distinct": 3, "samples": ["DEM", "REP", "LIB"])";
  struct Case {
    std::string party;
    const char* question;
    std::vector<std::string> filters;  // empty: no code is read
    bool complete = true;
  };
  const Case cases[] = {
      {codes, "how many candidates are democrats?", {"party = DEM"}},
      {codes, "what were the total receipts of republicans?", {"party = REP"}},
      {codes, "how many candidates are libertarians?", {"party = LIB"}},
      // Counted, the word still keeps only the rows of its code.
      {codes, "how many democrats are there?", {"party = DEM"}},
      // Not every code was seen: another may begin the word as well.
      {R"("distinct": 5, "samples": ["DEM", "REP", "LIB"])",
       "how many candidates are democrats?",
       {},
       false},
      // Two codes begin the word.
      {R"("distinct": 3, "samples": ["DEM", "DEMO", "REP"])",
       "how many candidates are democrats?",
       {},
       false},
      // Cells of names, not codes.
      {R"("distinct": 2, "samples": ["Dem", "Rep"])",
       "how many candidates are democrats?",
       {},
       false},
      // Two codes of one column said together keep no row of both: the second stays unread.
      {codes, "how many candidates are democrats or republicans?", {"party = DEM"}, false},
      // A word no code begins.
      {codes, "how many candidates are greens?", {}, false},
      // A word that begins a code yet names no party's members: every candidate is one.
      {codes, "how many representatives are there?", {}, true},
  };
  for (const Case& c : cases) {
    const Parsed parsed =
        ReadEverydayMeasures(EverydayMeasuresFile(candidates(c.party)), c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.complete, c.complete) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
