// The gap of one figure between two rows, said in ways beyond "between A and B": each row by
// its place with the rows' noun ("the team in position 1"), a place word that is not the place
// column's name ("first and third place" over Position), the gap word beside a column whose
// name ends in it (Goal Difference), the figure as a noun before the gap word ("the point
// difference"), and the gap word typed with a slip.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using ::testing::Contains;
using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

// A league table: one row per team, each at a place of its own.
constexpr std::string_view kLeague = R"({"ref": "league", "rows": 6, "columns": [
    {"name": "position", "kind": "number", "distinct": 6, "filled": 6},
    {"name": "team", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Rovers", "Albion", "Wanderers", "United", "City", "Athletic"]},
    {"name": "wins", "kind": "number"},
    {"name": "points", "kind": "number"},
    {"name": "goal_difference", "kind": "number"}]})";

// The same league where two teams share a place: a place may name two rows.
constexpr std::string_view kTiedLeague = R"({"ref": "tied", "rows": 6, "columns": [
    {"name": "position", "kind": "number", "distinct": 5, "filled": 6},
    {"name": "team", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Rovers", "Albion", "Wanderers", "United", "City", "Athletic"]},
    {"name": "wins", "kind": "number"},
    {"name": "points", "kind": "number"}]})";

// Points and wins of each team, with no column of the gap's own.
constexpr std::string_view kTable = R"({"ref": "table", "rows": 4, "columns": [
    {"name": "team", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Rovers", "Albion", "United", "City"]},
    {"name": "wins", "kind": "number"},
    {"name": "points", "kind": "number"}]})";

// Miles driven each year, one row a year.
constexpr std::string_view kMileage = R"({"ref": "mileage", "rows": 5, "columns": [
    {"name": "year", "kind": "number", "distinct": 5, "filled": 5},
    {"name": "miles", "kind": "number"}]})";

// Each crew's time on each of three runs, and a team holding two crews.
constexpr std::string_view kRuns = R"({"ref": "runs", "rows": 4, "columns": [
    {"name": "crew", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Italy I", "Italy II", "Spain I", "Spain II"]},
    {"name": "nation", "kind": "text", "distinct": 2, "filled": 4, "samples": ["Italy", "Spain"]},
    {"name": "run_1", "kind": "number"},
    {"name": "run_2", "kind": "number"},
    {"name": "run_3", "kind": "number"}]})";

Parsed ReadGapSaid(std::string_view tables, std::string_view question) {
  return Parse(testing::FileVocab(tables, 12), question,
               Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(GapRowsSaid, ReadsTheTwoRowsAndTheFigureOfTheGap) {
  struct Case {
    std::string_view question;
    std::string measure;
    std::string key;
    std::string filter;
    std::string top;
  };
  const Case cases[] = {
      // The gap word is not the Goal Difference column where another figure is named.
      {"what is the difference in points between Rovers and City?", "sum(points)", "team",
       "team in Rovers|City", ""},
      {"what is the points difference between Rovers and City?", "sum(points)", "team",
       "team in Rovers|City", ""},
      {"what is the difference in wins between Rovers and City?", "sum(wins)", "team",
       "team in Rovers|City", ""},
      // Each row by its place, after the rows' noun.
      {"what is the difference in points between the team in position 1 and the team in "
       "position 3?",
       "sum(points)", "position", "position in 1|3", ""},
      {"how many more wins did the team in position 2 have than the team in position 5?",
       "sum(wins)", "position", "position in 2|5", "1"},
      {"how many fewer points did the team in first place have than the team in third place?",
       "sum(points)", "position", "position in 1|3", "1 asc"},
      {"what is the difference in wins between the team in 1st place and the team in 4th "
       "place?",
       "sum(wins)", "position", "position in 1|4", ""},
      // A place word that is no column's name is the one place column's.
      {"what is the difference in wins between first and third place?", "sum(wins)", "position",
       "position in 1|3", ""},
      {"what is the points difference between the first and third place teams?", "sum(points)",
       "position", "position in 1|3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadGapSaid(kLeague, c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure});
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{c.key});
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter});
    EXPECT_EQ(TopText(parsed.choices), c.top);
  }
}

TEST(GapRowsSaid, LeavesRowsThatAreNotTwoSureOnesUnread) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      // A place two teams share names two rows.
      {kTiedLeague,
       "what is the difference in points between the team in position 1 and the team in "
       "position 3?"},
      {kTiedLeague, "what is the difference in wins between first and third place?"},
      // Three places are no two rows.
      {kLeague, "what is the difference in points between position 1, position 2 and position 3?"},
      // One row named: the gap word is no second figure of it.
      {kLeague,
       "what is the difference in points between the top team and the team in position 3?"},
      // A noun that is not the rows' says something else of them.
      {kLeague,
       "what is the difference in points between the goals in position 1 and the goals in "
       "position 3?"},
  };
  for (const auto& [tables, question] : cases) {
    SCOPED_TRACE(question);
    EXPECT_FALSE(ReadGapSaid(tables, question).complete);
  }
}

// A figure named before another noun is said in the singular: its plural is the column's name.
TEST(GapRowsSaid, ReadsANounBeforeTheGapWordAsItsFigure) {
  struct Case {
    std::string_view tables;
    std::string_view question;
    std::string measure;
  };
  const Case cases[] = {
      {kTable, "what is the point difference between Rovers and City?", "sum(points)"},
      {kTable, "what was the win margin between Rovers and City?", "sum(wins)"},
      {kTable, "what's the point gap between Rovers and City", "sum(points)"},
      // The gap word is not the Goal Difference column where a noun before it names the figure.
      {kLeague, "what is the point difference between Rovers and City?", "sum(points)"},
  };
  for (const auto& [tables, question, measure] : cases) {
    SCOPED_TRACE(question);
    const Parsed parsed = ReadGapSaid(tables, question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{measure});
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{"team in Rovers|City"});
  }
  // No two rows to set against each other, a noun whose plural names no column, and a figure
  // read already beside the noun are left as read.
  for (const std::string_view question :
       {"what is the point difference?", "what is the draw difference between Rovers and City?",
        "what is the point difference in wins between Rovers and City?"}) {
    SCOPED_TRACE(question);
    const Parsed parsed = ReadGapSaid(kTable, question);
    EXPECT_FALSE(parsed.complete &&
                 MeasureTexts(parsed.choices) == std::vector<std::string>{"sum(points)"});
  }
}

TEST(GapRowsSaid, ReadsTheGapWordTypedWithASlip) {
  for (const std::string_view question :
       {"what is the differnce in points between Rovers and City?",
        "what is the diffrence in points between Rovers and City?",
        "what is the different in points between Rovers and City?"}) {
    SCOPED_TRACE(question);
    const Parsed parsed = ReadGapSaid(kLeague, question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{"team in Rovers|City"});
    EXPECT_THAT(parsed.choices.notes, Contains(::testing::HasSubstr("read as “difference”")));
  }
  // "Different" stays the adjective where no two sides follow it, or it says other things.
  for (const std::string_view question :
       {"what is the different in points?", "how many different teams are there?",
        "which team had a different number of points than Rovers?"}) {
    SCOPED_TRACE(question);
    EXPECT_NE(ReadGapSaid(kLeague, question).choices.output, "difference");
  }
}

// The verb by which each side came by its figure keeps none of its rows, in any of its forms.
TEST(GapRowsSaid, TakesTheVerbOfTheFigureAsItsParticiple) {
  for (const std::string_view question :
       {"how many more miles were driven in 2010 than in 2008?",
        "how many more miles did they drive in 2010 than in 2008?"}) {
    SCOPED_TRACE(question);
    const Parsed parsed = ReadGapSaid(kMileage, question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"sum(miles)"});
  }
}

TEST(GapRowsSaid, ReadsOrdinalsBeforeTheNounOfColumnsNumberedInTurn) {
  struct Case {
    std::string_view question;
    std::vector<std::string> measures;
    std::string top;
  };
  const Case cases[] = {
      {"what is the difference between Italy I's first and second run?",
       {"sum(run_1)", "sum(run_2)"},
       ""},
      {"the difference between Italy I's first and second run time",
       {"sum(run_1)", "sum(run_2)"},
       ""},
      {"how much more was Spain II's third run than its first run?",
       {"sum(run_3)", "sum(run_1)"},
       "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadGapSaid(kRuns, c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures);
    EXPECT_EQ(TopText(parsed.choices), c.top);
  }
  // No row named, a name of two rows, and a run the table does not number are left unread.
  for (const std::string_view question :
       {"what is the difference between the first and second run?",
        "what is the difference between Italy's first and second run?",
        "what is the difference between Italy I's first and fifth run?"}) {
    SCOPED_TRACE(question);
    EXPECT_FALSE(ReadGapSaid(kRuns, question).complete);
  }
}

}  // namespace
}  // namespace ks::answer
