// "Total" said of things counted and of each row's own figure: "the total number of events"
// over a column of events named by their distances, "teams that had a total of 7 points" over a
// table of one row per team, and the doubts kept where the word asks for more than the reading
// gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

Vocab TotalFormsFiles() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 12,
    "tables": [
      {"ref": "parties", "rows": 3, "columns": [
        {"name": "Party", "kind": "text", "distinct": 3, "filled": 3,
         "samples": ["Green Union", "Labour Front", "Civic List"]},
        {"name": "Leader", "kind": "text", "samples": ["Ida Holm", "Per Lund", "Eva Ring"]},
        {"name": "MPs", "kind": "text", "samples": ["134 / 250", "25 / 250", "17 / 250"]}]},
      {"ref": "meetings", "rows": 3, "columns": [
        {"name": "Event", "kind": "text", "distinct": 3, "filled": 3,
         "samples": ["100 m", "400 m hurdles", "5000 m"]},
        {"name": "Winner", "kind": "text", "samples": ["Ada Moss", "Bea Lake"]}]}]})"));
}

Vocab TotalFormsStandings(bool one_row_per_team) {
  const std::string rows = one_row_per_team ? "4" : "12";
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 13, "tables": [
      {"ref": "standings", "rows": )" + rows + R"(, "columns": [
        {"name": "Team", "kind": "text", "distinct": 4, "filled": )" +
                                                     rows + R"(,
         "samples": ["Rovers", "Wanderers", "Athletic", "Albion"]},
        {"name": "Points", "kind": "number", "samples": ["7", "12", "3"]},
        {"name": "Played", "kind": "number", "samples": ["9"]}]}]})"));
}

// A column of figures written as text is counted for its different cells only where its name
// says what it counts; one named for the thing each row is ("Event" over "100 m") counts them.
TEST(ReaderTotalForms, CountsTheThingsAColumnNamesOneEach) {
  testing::ExpectReadings(
      TotalFormsFiles(),
      {
          {"what is the total number of events?",
           "meetings",
           {"count_distinct(Event)"},
           {},
           {},
           true},
          // "134 / 250": the seats are in the cells, not counted by them.
          {"what is the total number of mps?", "parties", {"count_distinct(MPs)"}, {}, {}, false},
      });
}

// "A total of 7 points" of things kept one row each is each row's own figure; over rows of many
// per team the total is of a team's rows, which no filter on one row reads.
TEST(ReaderTotalForms, ReadsATotalOfACountAsEachRowsFigure) {
  testing::ExpectReadings(TotalFormsStandings(true), {
                                                         {"how many teams had a total of 9 points?",
                                                          "standings",
                                                          {"count_distinct(Team)"},
                                                          {},
                                                          {"Points = 9"},
                                                          true},
                                                         {"how many teams had 9 points?",
                                                          "standings",
                                                          {"count_distinct(Team)"},
                                                          {},
                                                          {"Points = 9"},
                                                          true},
                                                     });
  const Parsed repeated =
      Parse(TotalFormsStandings(false), "how many teams had a total of 9 points?",
            Calendar{.today = absl::CivilDay(2025, 6, 15)});
  EXPECT_TRUE(testing::FilterTexts(repeated.choices).empty());
  EXPECT_FALSE(repeated.complete);
}

Vocab TotalFormsMedals() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 14, "tables": [
      {"ref": "games_medals", "rows": 3, "columns": [
        {"name": "Rank", "kind": "number", "samples": ["1", "2", "3"]},
        {"name": "Nation", "kind": "text", "distinct": 3, "filled": 3,
         "samples": ["Norway", "Japan", "Chile"]},
        {"name": "Gold", "kind": "number", "samples": ["7", "1", "0"]},
        {"name": "Silver", "kind": "number", "samples": ["3", "3", "1"]},
        {"name": "Bronze", "kind": "number", "samples": ["0", "2", "1"]},
        {"name": "Total", "kind": "number", "samples": ["10", "6", "2"]}]}]})"));
}

// Over a medal table "total" before another medal adds that medal up, and "the total number of
// medals" is the Total column itself, the medals saying only what it counts.
TEST(ReaderTotalForms, ReadsTotalBesideAMedalTablesOwnTotal) {
  testing::ExpectReadings(
      TotalFormsMedals(),
      {
          {"what is norway's total gold?",
           "games_medals",
           {"sum(Gold)"},
           {},
           {"Nation = Norway"},
           true},
          {"what is the total silver of japan?",
           "games_medals",
           {"sum(Silver)"},
           {},
           {"Nation = Japan"},
           true},
          {"what was japan's total?", "games_medals", {"sum(Total)"}, {}, {"Nation = Japan"}, true},
          {"what is the total number of medals for chile?",
           "games_medals",
           {"sum(Total)"},
           {},
           {"Nation = Chile"},
           true},
          {"how many total medals did japan win?",
           "games_medals",
           {"sum(Total)"},
           {},
           {"Nation = Japan"},
           true},
      });
}

Vocab TotalFormsCounties() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 15, "tables": [
      {"ref": "county_votes", "rows": 4, "columns": [
        {"name": "County", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Alder", "Birch", "Cedar", "Dale"]},
        {"name": "Yes votes", "kind": "number", "samples": ["5735", "3345"]},
        {"name": "Total", "kind": "number", "samples": ["11626", "8624"]}]},
      {"ref": "site_closures", "rows": 5, "columns": [
        {"name": "Site", "kind": "text", "distinct": 5, "filled": 5,
         "samples": ["Elm Works", "Oak Mill", "Ash Yard", "Yew Plant", "Total"]},
        {"name": "Region", "kind": "text", "samples": ["North", "South", "Total"]},
        {"name": "Staff", "kind": "number", "samples": ["120", "80", "400"]}]}]})"));
}

// Values of one column said with the column's own name after each ("Birch County and Cedar
// County") are one list, and the words that say the adding restate the total read.
TEST(ReaderTotalForms, AddsUpTheRowsNamedTogether) {
  testing::ExpectReadings(TotalFormsCounties(),
                          {
                              {"what is the added total of birch county and cedar county?",
                               "county_votes",
                               {"sum(Total)"},
                               {},
                               {"County in Birch|Cedar"},
                               true},
                              {"what is the total of alder and dale combined?",
                               "county_votes",
                               {"sum(Total)"},
                               {},
                               {"County in Alder|Dale"},
                               true},
                          });
  // Other words between the values say something else of them.
  const Parsed apart = Parse(TotalFormsCounties(),
                             "what is the added total of birch county voters and cedar county?",
                             Calendar{.today = absl::CivilDay(2025, 6, 15)});
  EXPECT_FALSE(apart.complete);
}

// "Total" said of the rows counted is no pick of the row of totals labelled "Total".
TEST(ReaderTotalForms, CountsTheRowsBesideTheRowOfTotals) {
  const Parsed parsed = Parse(TotalFormsCounties(), "how many total sites were in the north?",
                              Calendar{.today = absl::CivilDay(2025, 6, 15)});
  EXPECT_TRUE(parsed.complete);
  const std::vector<std::string> filters = testing::FilterTexts(parsed.choices);
  EXPECT_NE(std::find(filters.begin(), filters.end(), "Region = North"), filters.end());
  for (const std::string& filter : filters) {
    EXPECT_EQ(filter.find("= Total"), std::string::npos) << filter;
  }
}

}  // namespace
}  // namespace ks::answer
