// A bound or a range said with no column over a table whose one figure is numbered by columns
// that count its rows in turn, and a noun of measuring said of that figure ("speed
// measurement", "measurements below 800").
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::FilterTexts;
using testing::ReadingCase;

// Weighings of a sample: one figure, numbered by trial and by series in turn.
constexpr std::string_view kPendulumTrials = R"({"ref": "pendulum_trials", "rows": 30, "columns": [
    {"name": "Mass", "kind": "number", "db_type": "DOUBLE", "distinct": 24, "filled": 30,
     "least": 410, "most": 980, "samples": ["410", "655", "720", "980"]},
    {"name": "Trial", "kind": "number", "db_type": "BIGINT", "distinct": 10, "filled": 30,
     "least": 1, "most": 10, "samples": ["1", "2", "3"]},
    {"name": "Series", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 30,
     "least": 1, "most": 3, "samples": ["1", "2", "3"]}]})";

// Two figures besides a year: a bare bound says neither.
constexpr std::string_view kHarbourYears = R"({"ref": "harbour_years", "rows": 40, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 40, "filled": 40,
     "least": 1901, "most": 1940, "samples": ["1901", "1902", "1903"]},
    {"name": "Depth", "kind": "number", "db_type": "DOUBLE", "distinct": 35, "filled": 40,
     "least": 3, "most": 12, "samples": ["3.1", "7.5", "12"]},
    {"name": "Ships", "kind": "number", "db_type": "BIGINT", "distinct": 30, "filled": 40,
     "least": 100, "most": 2400, "samples": ["100", "950", "2400"]}]})";

// One figure besides a year, and a column named "Reading" that a noun of measuring names.
constexpr std::string_view kGaugeYears = R"({"ref": "gauge_years", "rows": 40, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 40, "filled": 40,
     "least": 1901, "most": 1940, "samples": ["1901", "1902", "1903"]},
    {"name": "Level", "kind": "number", "db_type": "DOUBLE", "distinct": 35, "filled": 40,
     "least": 12, "most": 26, "samples": ["12", "18", "26"]},
    {"name": "Reading", "kind": "text", "distinct": 3, "filled": 40,
     "samples": ["dawn", "noon", "dusk"]}]})";

TEST(OnlyFigure, BareBoundsAndRangesAreOnTheOneFigure) {
  const Vocab trials = testing::FileVocab(kPendulumTrials, 21);
  ExpectReadings(trials, {
                             {"how many measurements were below 800?",
                              "pendulum_trials",
                              {"count(*)"},
                              {},
                              {"Mass < 800"},
                              true},
                             {"how many readings were above 500?",
                              "pendulum_trials",
                              {"count(*)"},
                              {},
                              {"Mass > 500"},
                              true},
                             {"how many were between 600 and 900?",
                              "pendulum_trials",
                              {"count(*)"},
                              {},
                              {"Mass between 600|900"},
                              true},
                             {"what was the average mass measurement in series 2?",
                              "pendulum_trials",
                              {"avg(Mass)"},
                              {},
                              {"Series = 2"},
                              true},
                         });
}

TEST(OnlyFigure, LeavesBoundsNoOneFigureHolds) {
  struct Case {
    std::string_view table;
    const char* question;
  };
  const Case cases[] = {
      // Outside the figure's spread, or a range turned round.
      {kPendulumTrials, "how many were below 5000?"},
      {kPendulumTrials, "how many were above 100?"},
      {kPendulumTrials, "how many were between 900 and 600?"},
      {kPendulumTrials, "how many were between 300 and 900?"},
      // A range that says what it counts.
      {kPendulumTrials, "how many were between 500 and 900 seconds long?"},
      // Two figures beside the year.
      {kHarbourYears, "how many were below 10?"},
      {kHarbourYears, "how many were between 5 and 10?"},
      // A number that may be a year, over a table of years, is not on the figure.
      {kGaugeYears, "how many were above 1910?"},
      {kGaugeYears, "how many were between 1905 and 1930?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(testing::FileVocab(c.table, 22), c.question,
                                Calendar{.today = absl::CivilDay(2025, 6, 15)});
    for (const Filter& filter : parsed.choices.filters) {
      EXPECT_EQ(filter.column, "Year") << parsed.Json().dump();
    }
  }
}

TEST(OnlyFigure, MeasuringNounNamedByAColumnIsNotTaken) {
  // "reading" names a column of its own here: it is read as that column, not as the level's
  // values.
  const Parsed parsed =
      Parse(testing::FileVocab(kGaugeYears, 23), "how many readings were below 20?",
            Calendar{.today = absl::CivilDay(2025, 6, 15)});
  ASSERT_EQ(parsed.choices.measures.size(), 1u) << parsed.Json().dump();
  EXPECT_EQ(parsed.choices.measures.front().column, "Reading") << parsed.Json().dump();
  // The one figure beside the year is bounded where nothing else is said.
  ExpectReadings(
      testing::FileVocab(kGaugeYears, 24),
      {{"how many were below 20?", "gauge_years", {"count(*)"}, {}, {"Level < 20"}, true}});
}

TEST(OnlyFigure, MeasuringNounAloneIsTheOneFigure) {
  const Vocab trials = testing::FileVocab(kPendulumTrials, 25);
  ExpectReadings(trials, {
                             {"what was the average reading in series 2?",
                              "pendulum_trials",
                              {"avg(Mass)"},
                              {},
                              {"Series = 2"},
                              true},
                             {"what was the lowest value in series 3?",
                              "pendulum_trials",
                              {"min(Mass)"},
                              {},
                              {"Series = 3"},
                              true},
                             {"which series had the highest average measurement?",
                              "pendulum_trials",
                              {"avg(Mass)"},
                              {"Series"},
                              {},
                              true},
                         });
  // Two figures, or a noun that names a column: the noun says no one figure.
  struct Case {
    std::string_view table;
    const char* question;
    const char* figure;
  };
  const Case cases[] = {
      {kHarbourYears, "what was the average measurement?", "Depth"},
      {kHarbourYears, "what was the average measurement?", "Ships"},
      {kGaugeYears, "what was the average reading?", "Level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(testing::FileVocab(c.table, 26), c.question,
                                Calendar{.today = absl::CivilDay(2025, 6, 15)});
    for (const Measure& measure : parsed.choices.measures) {
      EXPECT_NE(measure.column, c.figure) << parsed.Json().dump();
    }
  }
}

}  // namespace
}  // namespace ks::answer
