// Verbs of occasions said of what is counted ("how many competitions were held in 2003"), and
// verbs of winning or scoring right before a figure of the row's own thing ("who has won 7
// titles"). Left unread where a column is named for the verb, where the names counted may each
// stand for several occasions, where a figure after "won" counts contests, and over rows whose
// shown column is a side of a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// An athlete's competitions (names repeat over the years), a season's calendar of races, a
// driver's seasons, a league's clubs, a race's riders, a team's games and a league table.
Vocab OccasionTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 7, "kind": "file", "engine": "duckdb",
    "tables": [
      {"ref": "career", "rows": 5, "columns": [
        {"name": "Year", "kind": "number", "distinct": 3},
        {"name": "Competition", "kind": "text", "distinct": 3,
         "samples": ["Coastal Games", "Northern Championships", "Valley Marathon"]},
        {"name": "Venue", "kind": "text", "distinct": 5,
         "samples": ["Port Ellis", "Marrow", "Caldwin", "Stenby", "Oakridge"]},
        {"name": "Event", "kind": "text", "distinct": 2, "samples": ["Marathon", "10,000 m"]}]},
      {"ref": "calendar", "rows": 4, "columns": [
        {"name": "Round", "kind": "number", "distinct": 4},
        {"name": "Grand Prix", "kind": "text", "distinct": 4,
         "samples": ["Harbour Grand Prix", "Desert Grand Prix", "Lake Grand Prix",
                     "Forest Grand Prix"]},
        {"name": "Circuit", "kind": "text", "distinct": 4,
         "samples": ["Quayside", "Dunes", "Shoreline", "Pinewood"]}]},
      {"ref": "seasons", "rows": 4, "columns": [
        {"name": "Season", "kind": "number", "distinct": 4},
        {"name": "Driver", "kind": "text", "distinct": 2, "samples": ["Ada Voss", "Lin Marr"]},
        {"name": "Races", "kind": "number", "distinct": 4},
        {"name": "Points", "kind": "number", "distinct": 4}]},
      {"ref": "clubs", "rows": 4, "columns": [
        {"name": "Club", "kind": "text", "distinct": 4,
         "samples": ["Alder Town", "Birch Rovers", "Cedar United", "Dale Athletic"]},
        {"name": "Ground", "kind": "text", "distinct": 4,
         "samples": ["North Park", "Mill Field", "Quarry Lane", "The Green"]},
        {"name": "Titles", "kind": "number", "distinct": 4}]},
      {"ref": "riders", "rows": 4, "columns": [
        {"name": "Pos", "kind": "number", "distinct": 4},
        {"name": "Rider", "kind": "text", "distinct": 4,
         "samples": ["Tomas Brel", "Jun Oda", "Piet Lanz", "Marco Sal"]},
        {"name": "Points", "kind": "number", "distinct": 4}]}]})"));
}

Vocab GameTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 8, "kind": "file", "engine": "duckdb",
    "tables": [
      {"ref": "games", "rows": 4, "columns": [
        {"name": "Week", "kind": "number", "distinct": 4},
        {"name": "Opponent", "kind": "text", "distinct": 4,
         "samples": ["Rovers", "Wanderers", "Athletic", "Harriers"]},
        {"name": "Result", "kind": "text", "distinct": 2, "samples": ["W", "L"]},
        {"name": "Points", "kind": "number", "distinct": 4}]}]})"));
}

Vocab LeagueTable() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 9, "kind": "file", "engine": "duckdb",
    "tables": [
      {"ref": "standings", "rows": 4, "columns": [
        {"name": "Team", "kind": "text", "distinct": 4,
         "samples": ["Kestrel", "Osprey", "Merlin", "Hobby"]},
        {"name": "Matches", "kind": "number", "distinct": 3},
        {"name": "Points", "kind": "number", "distinct": 4}]},
      {"ref": "events", "rows": 4, "columns": [
        {"name": "Tournament", "kind": "text", "distinct": 4,
         "samples": ["Spring Open", "Summer Masters", "Autumn Cup", "Winter Classic"]},
        {"name": "Played", "kind": "number", "distinct": 3},
        {"name": "Prize", "kind": "number", "distinct": 4}]}]})"));
}

bool Leaves(const Parsed& parsed, const std::string& word) {
  return std::ranges::find(parsed.leftover, word) != parsed.leftover.end();
}

TEST(OccasionVerbs, LetsGoOfTheVerbOfWhatIsCounted) {
  static const Vocab kTables = OccasionTables();
  const struct {
    const char* question;
    std::string table;
    std::string agg;
    std::string column;
  } cases[] = {
      // Each race of the calendar is one row.
      {"how many grand prix were held?", "calendar", "count_distinct", "Grand Prix"},
      {"how many grand prix took place at quayside?", "calendar", "count_distinct", "Grand Prix"},
      // A figure counting the races of each season, added up.
      {"what is the total of races that took place between 2001 and 2004?", "seasons", "sum",
       "Races"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(kTables, c.question, Calendar{});
    ASSERT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << c.question;
    EXPECT_EQ(parsed.choices.measures.front().agg, c.agg) << c.question;
    EXPECT_EQ(parsed.choices.measures.front().column, c.column) << c.question;
  }
}

TEST(OccasionVerbs, LetsGoOfTheVerbOfTheOccasionsShown) {
  static const Vocab kTables = OccasionTables();
  const Parsed parsed = Parse(kTables, "which grand prix took place at quayside?", Calendar{});
  ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
  std::vector<std::string> shown = parsed.choices.columns;
  for (const Grouping& grouping : parsed.choices.groupings) shown.push_back(grouping.column);
  EXPECT_EQ(shown, std::vector<std::string>{"Grand Prix"}) << parsed.Json().dump();
  ASSERT_EQ(parsed.choices.filters.size(), 1u) << parsed.Json().dump();
  EXPECT_EQ(parsed.choices.filters.front().column, "Circuit");
}

TEST(OccasionVerbs, KeepsTheVerbWhereTheCountMayNotBeOfOccasions) {
  static const Vocab kTables = OccasionTables();
  static const Vocab kLeague = LeagueTable();
  const struct {
    const Vocab& vocab;
    const char* question;
  } cases[] = {
      // Names repeat over the years: the different names are not the times held.
      {kTables, "how many competitions were held?"},
      {kTables, "how many competitions were held in 2003?"},
      // "Played" counts the times each was played, which the count of rows leaves out.
      {kLeague, "how many tournaments were played?"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.vocab, c.question, Calendar{});
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

TEST(OccasionVerbs, LetsGoOfAVerbOfGainingBeforeTheRowsOwnFigure) {
  static const Vocab kTables = OccasionTables();
  const struct {
    const char* question;
    std::string table;
    std::string shown;
  } cases[] = {
      {"which club has won 3 titles?", "clubs", "Club"},
      {"who scored more points than jun oda?", "riders", "Rider"},
      {"which rider scored the most points?", "riders", "Rider"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(kTables, c.question, Calendar{});
    ASSERT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    std::vector<std::string> shown = parsed.choices.columns;
    for (const Grouping& grouping : parsed.choices.groupings) shown.push_back(grouping.column);
    EXPECT_NE(std::ranges::find(shown, c.shown), shown.end()) << parsed.Json().dump();
  }
}

TEST(OccasionVerbs, KeepsAVerbOfGainingWhereTheFigureMayBeAnothers) {
  static const Vocab kGames = GameTables();
  const struct {
    const Vocab& vocab;
    const char* question;
    const char* verb;
  } cases[] = {
      // The points of a game log are the team's, not the opponent's.
      {kGames, "which opponent scored the most points?", "scored"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.vocab, c.question, Calendar{});
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_TRUE(Leaves(parsed, c.verb)) << c.question << " " << parsed.Json().dump();
  }
}

// A club's coaches season by season, the same with a figure of the years served, and a club's
// seasons with one row for each competition entered.
Vocab CoachTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 10, "kind": "file", "engine": "duckdb",
    "tables": [
      {"ref": "coaches", "rows": 4, "columns": [
        {"name": "Season", "kind": "text", "db_type": "VARCHAR", "distinct": 4, "filled": 4,
         "samples": ["2004-05", "2005-06", "2006-07", "2007-08"]},
        {"name": "Head coach", "kind": "text", "db_type": "VARCHAR", "distinct": 2, "filled": 4,
         "samples": ["Ada Voss", "Lin Marr"]},
        {"name": "Overall record", "kind": "text", "db_type": "VARCHAR", "distinct": 4,
         "filled": 4, "samples": ["4-4", "7-1", "3-5", "6-2"]}]}]})"));
}

Vocab EntryTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 12, "kind": "file", "engine": "duckdb",
    "tables": [
      {"ref": "entries", "rows": 6, "columns": [
        {"name": "Season", "kind": "text", "db_type": "VARCHAR", "distinct": 3, "filled": 6,
         "samples": ["2004-05", "2005-06", "2006-07"]},
        {"name": "Head coach", "kind": "text", "distinct": 2,
         "samples": ["Ada Voss", "Lin Marr"]},
        {"name": "Competition", "kind": "text", "distinct": 2,
         "samples": ["League", "Cup"]}]}]})"));
}

TEST(OccasionVerbs, LetsGoOfAVerbOfHoldingAPostOverRowsOfOneSeasonEach) {
  static const Vocab kCoaches = CoachTables();
  const Parsed parsed = Parse(kCoaches, "what is the last season ada voss served?", Calendar{});
  ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
  EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{"Season"});
  ASSERT_EQ(parsed.choices.filters.size(), 1u);
  EXPECT_EQ(parsed.choices.filters.front().column, "Head coach");
}

TEST(OccasionVerbs, KeepsAVerbOfHoldingAPostWhereTheRowsAreNoTenures) {
  static const Vocab kEntries = EntryTables();
  const struct {
    const Vocab& vocab;
    const char* question;
  } cases[] = {
      // A season stands on several rows: the rows are not the seasons held.
      {kEntries, "what is the last season ada voss served?"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.vocab, c.question, Calendar{});
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
