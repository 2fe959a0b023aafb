// Everyday words for what a figure measures: "how windy", "the high temperature", "weight" of a
// body mass, "fuel economy" of miles per gallon, "debt", "spending", "the us box office" of US
// Gross, what one owes, "30 minutes late" of a delay, and "the longest legs" of leg_length. Each
// names a column only where one figure of the table is of that kind.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::MeasureTexts;

Vocab LexiconFile(std::string_view table) { return testing::FileVocab(table, 4); }

Parsed ReadLexicon(std::string_view table, std::string_view question) {
  return Parse(LexiconFile(table), question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

constexpr std::string_view kHarbourDays = R"({"ref": "harbour_days", "rows": 8, "columns": [
    {"name": "harbour", "kind": "text", "distinct": 2, "samples": ["Arden", "Bexley"]},
    {"name": "day", "kind": "date", "role": "date"},
    {"name": "wind", "kind": "number", "samples": ["3.1", "7.4"]},
    {"name": "temp_max", "kind": "number", "samples": ["12.5", "20.1"]},
    {"name": "temp_min", "kind": "number", "samples": ["1.5", "8.0"]}]})";

// Two winds: how windy a day was may be either.
constexpr std::string_view kTwoWinds = R"({"ref": "masts", "rows": 8, "columns": [
    {"name": "mast", "kind": "text", "distinct": 2, "samples": ["Arden", "Bexley"]},
    {"name": "wind_mean", "kind": "number", "samples": ["3.1", "7.4"]},
    {"name": "wind_gust", "kind": "number", "samples": ["9.1", "17.4"]}]})";

constexpr std::string_view kGeese = R"({"ref": "geese", "rows": 9, "columns": [
    {"name": "species", "kind": "text", "distinct": 3, "samples": ["Greylag", "Barnacle"]},
    {"name": "body_mass_g", "kind": "number", "samples": ["3100", "1800"]},
    {"name": "wing_mm", "kind": "number", "samples": ["410", "390"]}]})";

// Two masses, one of them headed only by its unit.
constexpr std::string_view kGeeseAndEggs = R"({"ref": "nests", "rows": 9, "columns": [
    {"name": "species", "kind": "text", "distinct": 3, "samples": ["Greylag", "Barnacle"]},
    {"name": "body_mass", "kind": "number", "samples": ["3100", "1800"]},
    {"name": "egg_g", "kind": "number", "samples": ["160", "110"]}]})";

constexpr std::string_view kVans = R"({"ref": "vans", "rows": 9, "columns": [
    {"name": "model", "kind": "text", "distinct": 9, "samples": ["Kurier", "Atlas"]},
    {"name": "miles_per_gallon", "kind": "number", "samples": ["24", "31"]},
    {"name": "maker", "kind": "text", "distinct": 3, "samples": ["Orla", "Brant"]}]})";

constexpr std::string_view kCampaigns = R"({"ref": "campaigns", "rows": 6, "columns": [
    {"name": "candidate_name", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["MORROW, ANN", "PIKE, LEO"]},
    {"name": "total_disbursements", "kind": "number", "samples": ["1200.5", "88000"]},
    {"name": "debts_owed_by", "kind": "number", "samples": ["0", "4300"]}]})";

constexpr std::string_view kFilms = R"({"ref": "films", "rows": 9, "columns": [
    {"name": "title", "kind": "text", "distinct": 9, "filled": 9,
     "samples": ["Quiet Harbour", "Red Lantern"]},
    {"name": "genre", "kind": "text", "distinct": 3, "samples": ["Comedy", "Drama"]},
    {"name": "us_gross", "kind": "number", "samples": ["1200000", "880000"]},
    {"name": "worldwide_gross", "kind": "number", "samples": ["3200000", "1880000"]}]})";

TEST(MeasureLexicon, AnEverydayWordNamesTheOneFigureOfItsKind) {
  struct Case {
    std::string_view table;
    const char* question;
    std::vector<std::string> measures;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {kHarbourDays, "on average, how windy is it in arden?", {"avg(wind)"}, {"harbour = Arden"}},
      {kHarbourDays,
       "what was the average wind speed in bexley?",
       {"avg(wind)"},
       {"harbour = Bexley"}},
      {kHarbourDays, "what was the average high temperature?", {"avg(temp_max)"}, {}},
      {kHarbourDays,
       "what was the average low temperature in arden?",
       {"avg(temp_min)"},
       {"harbour = Arden"}},
      {kGeese,
       "what is the average weight of greylag geese?",
       {"avg(body_mass_g)"},
       {"species = Greylag"}},
      {kVans,
       "what is the average fuel economy of orla vans?",
       {"avg(miles_per_gallon)"},
       {"maker = Orla"}},
      {kCampaigns, "what is the average debt?", {"avg(debts_owed_by)"}, {}},
      {kCampaigns, "what was the total spending?", {"sum(total_disbursements)"}, {}},
      // The other words of the header are kept: the us box office is US Gross, not Worldwide.
      {kFilms,
       "what was the total us box office of comedies?",
       {"sum(us_gross)"},
       {"genre = Comedy"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadLexicon(c.table, c.question);
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures)
        << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

TEST(MeasureLexicon, TwoFiguresOfTheKindLeaveTheWordUnread) {
  struct Case {
    std::string_view table;
    const char* question;
  };
  const Case cases[] = {
      {kTwoWinds, "on average, how windy is it in arden?"},
      // A unit alone heads the egg's mass: the weight may be either.
      {kGeeseAndEggs, "what is the average weight of greylag geese?"},
      {kFilms, "what was the average box office of dramas?"},
      // A gust's speed beside the wind: the wind speed may be either.
      {R"({"ref": "masts", "rows": 8, "columns": [
          {"name": "mast", "kind": "text", "distinct": 2, "samples": ["Arden", "Bexley"]},
          {"name": "wind", "kind": "number", "samples": ["3.1", "7.4"]},
          {"name": "gust_speed", "kind": "number", "samples": ["9.1", "17.4"]}]})",
       "what was the average wind speed?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadLexicon(c.table, c.question);
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

TEST(MeasureLexicon, WhatOneOwesIsTheDebt) {
  struct Case {
    const char* question;
    std::vector<std::string> measures;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"how many candidates owe more than 1000?",
       {"count_distinct(candidate_name)"},
       {"debts_owed_by > 1000"}},
      {"which candidate owes the most?", {"sum(debts_owed_by)"}, {}},
      // The debt said as what is owed: the verb says nothing more.
      {"which candidate owes the most debt?", {"sum(debts_owed_by)"}, {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadLexicon(kCampaigns, c.question);
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures)
        << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

TEST(MeasureLexicon, LateAfterABoundOfTimeBoundsTheDelay) {
  constexpr std::string_view kFerries = R"({"ref": "ferries", "rows": 50, "columns": [
      {"name": "crossing", "kind": "text", "samples": ["F1", "F2"]},
      {"name": "delay", "kind": "number", "samples": ["3", "-2", "45"]},
      {"name": "distance", "kind": "number", "samples": ["12", "8"]}]})";
  struct Case {
    const char* question;
    std::vector<std::string> filters;  // empty: no bound is read
  };
  const Case cases[] = {
      {"how many crossings were more than 30 minutes late?", {"delay > 30"}},
      {"how many crossings were at least 10 mins behind schedule?", {"delay >= 10"}},
      // A header without a unit keeps minutes: hours are not what it holds.
      {"how many crossings were over 2 hours late?", {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadLexicon(kFerries, c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.complete, !c.filters.empty()) << c.question;
  }
}

TEST(MeasureLexicon, ASuperlativeBeforeAPartPicksThatPartsFigure) {
  constexpr std::string_view kHerons = R"({"ref": "herons", "rows": 30, "columns": [
      {"name": "colony", "kind": "text", "distinct": 3, "samples": ["Marsh", "Reed"]},
      {"name": "bill_length_mm", "kind": "number", "samples": ["110", "124"]},
      {"name": "leg_length_mm", "kind": "number", "samples": ["210", "244"]},
      {"name": "bill_depth_mm", "kind": "number", "samples": ["18", "21"]}]})";
  struct Case {
    const char* question;
    std::vector<std::string> measures;  // empty: not read
  };
  const Case cases[] = {
      {"which colony has the longest legs?", {"max(leg_length_mm)"}},
      {"which colony has the longest bills on average?", {"avg(bill_length_mm)"}},
      // One figure of the kind: the part said after it is only what it is of.
      {"which colony has the deepest bills?", {"max(bill_depth_mm)"}},
      // Two lengths and no part said: either may be meant.
      {"which colony is the longest?", {}},
      {"which colony has the longest wings?", {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadLexicon(kHerons, c.question);
    if (c.measures.empty()) {
      EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
      continue;
    }
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures)
        << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(testing::GroupingTexts(parsed.choices), std::vector<std::string>{"colony"})
        << c.question;
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
