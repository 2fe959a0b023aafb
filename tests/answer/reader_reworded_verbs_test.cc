// Everyday verbs read in the words the reader knows: "did deaths peak" as the period with the
// highest figure, "strongest" and "weakest" of a figure named beside them, "receives the most",
// "leads in" and "top <thing> by" as the one with the most, "the largest monthly change" over a
// row for each month, and "how much <thing>" of the table's one figure. Where the verb's figure
// or period is not said, the question stays unread.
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
using testing::TopText;

Parsed ReadRewordedOver(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

Vocab OneRewordedTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 4, "tables": [)") + std::string(table) + "]}"));
}

// One row per year.
const Vocab& Floods() {
  static const Vocab kFloods = OneRewordedTable(R"({"ref": "floods", "rows": 30, "columns": [
      {"name": "year", "kind": "number", "samples": ["1990", "1991", "1992"]},
      {"name": "events", "kind": "number", "samples": ["12", "30"]},
      {"name": "fatalities", "kind": "number", "samples": ["4", "19"]}]})");
  return kFloods;
}

// Dated readings, several a day.
const Vocab& Readings() {
  static const Vocab kReadings = OneRewordedTable(R"({"ref": "readings", "rows": 400, "columns": [
      {"name": "taken_on", "kind": "date", "samples": ["2024-01-02", "2024-01-03"]},
      {"name": "station", "kind": "text", "samples": ["North Pier", "Hilltop"]},
      {"name": "gust_speed", "kind": "number", "samples": ["14", "52"]},
      {"name": "rainfall", "kind": "number", "samples": ["0.2", "1.8"]}]})");
  return kReadings;
}

TEST(RewordedVerbs, PeakIsThePeriodWithTheHighestFigure) {
  struct Case {
    const char* question;
    std::vector<std::string> measures;
    std::vector<std::string> groupings;
  };
  const Case cases[] = {
      {"in which year did fatalities peak?", {"sum(fatalities)"}, {"year"}},
      {"what year did events peak", {"sum(events)"}, {"year"}},
      {"which year fatalities peaked?", {"sum(fatalities)"}, {"year"}},
      {"in which month did rainfall peak?", {"sum(rainfall)"}, {"taken_on:month"}},
  };
  for (const Case& c : cases) {
    const Vocab& vocab = c.groupings.front() == "year" ? Floods() : Readings();
    const Parsed parsed = ReadRewordedOver(vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(TopText(parsed.choices), "1") << c.question;
    EXPECT_FALSE(parsed.one_row_per) << c.question;
  }
}

TEST(RewordedVerbs, PeakAskedWithWhenHoldsOnlyOverOneRowPerPeriod) {
  // A column of years: the peak is the row, so each year must be one row.
  const Parsed years = ReadRewordedOver(Floods(), "when did fatalities peak?");
  ASSERT_TRUE(years.complete) << years.Json().dump();
  EXPECT_EQ(GroupingTexts(years.choices), std::vector<std::string>{"year"});
  ASSERT_TRUE(years.one_row_per);
  EXPECT_EQ(years.one_row_per->column, "year");
  // Over dates the period meant (a day, a month, a year) is unsaid.
  EXPECT_FALSE(ReadRewordedOver(Readings(), "when did rainfall peak?").complete);
  // Nothing named peaks.
  EXPECT_FALSE(ReadRewordedOver(Floods(), "in which year did it peak?").complete);
}

TEST(RewordedVerbs, StrengthIsTheExtremeOfTheFigureNamedBeside) {
  struct Case {
    const char* question;
    bool complete;
    const char* top;
  };
  const Case cases[] = {
      {"which day had the strongest gust speed?", true, "1"},
      {"on which day was the gust speed weakest?", true, "1 asc"},
      // No figure named beside the word: no reading of rows counted or of a guess.
      {"which day was the strongest?", false, ""},
      {"which station is the weakest?", false, ""},
      // Both ends at once.
      {"which days had the strongest and weakest gust speed?", false, ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRewordedOver(Readings(), c.question);
    EXPECT_EQ(parsed.complete, c.complete) << c.question << " " << parsed.Json().dump();
    if (!c.complete) continue;
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << c.question;
    EXPECT_EQ(parsed.choices.measures.front().column, "gust_speed") << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(RewordedVerbs, ReceivingTheMostIsHavingTheMost) {
  const Vocab routes = OneRewordedTable(R"({"ref": "flights", "rows": 40, "columns": [
      {"name": "origin", "kind": "text", "samples": ["OSL", "BGO"]},
      {"name": "destination", "kind": "text", "samples": ["TRD", "SVG"]},
      {"name": "count", "kind": "number", "samples": ["12", "40"]}]})");
  struct Case {
    const char* question;
    const char* top;
  };
  const Case cases[] = {
      {"which destination receives the most flights?", "1"},
      {"which destination received the fewest flights?", "1 asc"},
      {"which destination got the most flights?", "1"},
      {"which destination gets the fewest flights", "1 asc"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRewordedOver(routes, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"destination"});
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"sum(count)"});
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(RewordedVerbs, GrainBesideAnExtremeRestatesTheRowsGrain) {
  const Vocab payrolls = OneRewordedTable(R"({"ref": "payrolls", "rows": 120, "columns": [
      {"name": "month", "kind": "date", "samples": ["2019-01-01", "2019-02-01"]},
      {"name": "payroll_change", "kind": "number", "samples": ["-40", "312"]}]})");
  const Parsed largest = ReadRewordedOver(payrolls, "what was the largest monthly payroll change?");
  ASSERT_TRUE(largest.complete) << largest.Json().dump();
  EXPECT_EQ(MeasureTexts(largest.choices), std::vector<std::string>{"max(payroll_change)"});
  EXPECT_TRUE(largest.choices.groupings.empty());
  // Each month must be one row for the largest cell to be the largest month.
  ASSERT_TRUE(largest.one_row_per);
  EXPECT_EQ(largest.one_row_per->grain, "month");
  // A trend asked by month stays a trend.
  const Parsed trend = ReadRewordedOver(payrolls, "monthly payroll change");
  EXPECT_EQ(GroupingTexts(trend.choices), std::vector<std::string>{"month:month"});
  EXPECT_FALSE(trend.one_row_per);
}

TEST(RewordedVerbs, HowMuchOfAThingIsTheTablesOneFigure) {
  const Vocab output = OneRewordedTable(R"({"ref": "output", "rows": 60, "columns": [
      {"name": "year", "kind": "number", "samples": ["2015", "2016"]},
      {"name": "fuel", "kind": "text", "samples": ["wind", "hydro", "coal"]},
      {"name": "gigawatt_hours", "kind": "number", "samples": ["410", "1200"]}]})");
  const Parsed parsed = ReadRewordedOver(output, "how much power came from hydro in 2016?");
  ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
  EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"sum(gigawatt_hours)"});
  EXPECT_EQ(FilterTexts(parsed.choices), (std::vector<std::string>{"fuel = hydro", "year = 2016"}));
  // Two figures: which one the thing is remains unsaid.
  const Vocab two = OneRewordedTable(R"({"ref": "plants", "rows": 60, "columns": [
      {"name": "fuel", "kind": "text", "samples": ["wind", "hydro"]},
      {"name": "capacity", "kind": "number", "samples": ["410", "1200"]},
      {"name": "output", "kind": "number", "samples": ["300", "900"]}]})");
  EXPECT_FALSE(ReadRewordedOver(two, "how much power came from hydro?").complete);
}

TEST(RewordedVerbs, LevelScoreIsBothSidesFigures) {
  const Vocab fixtures = OneRewordedTable(R"({"ref": "fixtures", "rows": 90, "columns": [
      {"name": "home_club", "kind": "text", "samples": ["Rovers", "United"]},
      {"name": "away_club", "kind": "text", "samples": ["Athletic", "Town"]},
      {"name": "home_goals", "kind": "number", "samples": ["0", "3"]},
      {"name": "away_goals", "kind": "number", "samples": ["1", "2"]}]})");
  struct Case {
    const char* question;
    std::vector<std::string> filters;  // empty where the question stays unread
  };
  const Case cases[] = {
      {"how many fixtures ended 0-0?", {"away_goals = 0", "home_goals = 0"}},
      {"How many fixtures finished 2-2?", {"away_goals = 2", "home_goals = 2"}},
      // Which side scored the 2 is unsaid.
      {"how many fixtures ended 2-1?", {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRewordedOver(fixtures, c.question);
    EXPECT_EQ(parsed.complete, !c.filters.empty()) << c.question << " " << parsed.Json().dump();
    if (c.filters.empty()) continue;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
  // Goals and shots both kept for each side: which ended level is unsaid.
  const Vocab two_pairs = OneRewordedTable(R"({"ref": "fixtures", "rows": 90, "columns": [
      {"name": "home_goals", "kind": "number", "samples": ["0", "3"]},
      {"name": "away_goals", "kind": "number", "samples": ["1", "2"]},
      {"name": "home_shots", "kind": "number", "samples": ["9", "14"]},
      {"name": "away_shots", "kind": "number", "samples": ["4", "11"]}]})");
  EXPECT_FALSE(ReadRewordedOver(two_pairs, "how many fixtures ended 0-0?").complete);
}

TEST(RewordedVerbs, LeadingInAndTopByAreTheOneWithTheMost) {
  struct Case {
    const char* question;
    std::vector<std::string> measures;  // empty: the question stays unread
  };
  const Case cases[] = {
      {"which station leads in rainfall?", {"sum(rainfall)"}},
      {"which station led in rainfall in 2024", {"sum(rainfall)"}},
      {"top station by rainfall", {"sum(rainfall)"}},
      {"show me the top station by rainfall", {"sum(rainfall)"}},
      // A list of unsaid length, or no figure to lead in, is left unread.
      {"top stations by rainfall", {}},
      {"which station leads", {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRewordedOver(Readings(), c.question);
    if (c.measures.empty()) {
      EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
      continue;
    }
    ASSERT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"station"}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), "1") << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
