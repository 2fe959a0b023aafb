// "When" and "where" of rows picked by their values, with no column named: "when" asks for the
// table's column headed by a bare word of time (Year, Date, Season), "where" for its one column
// of places (Venue, Location, County). Competing columns of the kind leave the question unread,
// and rows that may hold several times are answered only where they hold one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;

// Championships by year and city (a city may come back), goals by date and venue, a club's
// seasons, a season's games dated by days of no year, works dated by their years, abbeys with two
// columns of places, and members with a second column of years.
Vocab WhenWhereTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 12,
    "tables": [
      {"ref": "worlds", "rows": 6, "columns": [
        {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 6, "filled": 6},
        {"name": "Location", "kind": "text", "distinct": 5, "filled": 6,
         "samples": ["Basel", "Rome", "Moscow", "Prague", "Dortmund"]},
        {"name": "Gold", "kind": "text", "distinct": 5, "filled": 6,
         "samples": ["Helena Rakoczy", "Tamara Manina", "Eva Bosakova", "Larisa Latynina",
                     "Natalia Kutchinskaya"]},
        {"name": "Silver", "kind": "text", "distinct": 6, "filled": 6,
         "samples": ["Tereza Kocis", "Eva Bosakova", "Larisa Latynina", "Irina Pervuschina",
                     "Vera Caslavska", "Olga Karaseva"]}]},
      {"ref": "goals", "rows": 5, "columns": [
        {"name": "Goal", "kind": "number", "distinct": 5, "filled": 5},
        {"name": "Date", "kind": "date", "distinct": 5, "filled": 5},
        {"name": "Venue", "kind": "text", "distinct": 3, "filled": 5,
         "samples": ["Estadio Cuscatlan", "Hampden Park", "Rasunda Stadium"]},
        {"name": "Opponent", "kind": "text", "distinct": 4, "filled": 5,
         "samples": ["Denmark", "Belize", "Nicaragua", "Malta"]},
        {"name": "Competition", "kind": "text", "distinct": 2, "filled": 5,
         "samples": ["Friendly", "Nations Cup"]}]},
      {"ref": "seasons", "rows": 6, "columns": [
        {"name": "Season", "kind": "text", "distinct": 6, "filled": 6,
         "samples": ["1996/97", "1997/98", "1998/99", "1999/00", "2003/04", "2004/05"]},
        {"name": "Tier", "kind": "number", "distinct": 3, "filled": 6},
        {"name": "Division", "kind": "text", "distinct": 3, "filled": 6,
         "samples": ["Regional", "3a", "2aB"]},
        {"name": "Place", "kind": "text", "distinct": 5, "filled": 6,
         "samples": ["16th", "5th", "12th", "4th", "1st"]}]},
      {"ref": "schedule", "rows": 4, "columns": [
        {"name": "Week", "kind": "number", "distinct": 4, "filled": 4},
        {"name": "Date", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["July 9", "July 16", "July 24", "Aug 1"]},
        {"name": "Opponent", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Saskatchewan Roughriders", "Montreal Concordes", "Hamilton Tiger-Cats",
                     "Edmonton Eskimos"]},
        {"name": "Result", "kind": "text", "distinct": 2, "filled": 4,
         "samples": ["Win", "Loss"]},
        {"name": "Country", "kind": "text", "distinct": 2, "filled": 4,
         "samples": ["Canada", "USA"]}]},
      {"ref": "works", "rows": 5, "columns": [
        {"name": "Genre", "kind": "text", "distinct": 2, "filled": 5,
         "samples": ["Orchestral", "Chamber"]},
        {"name": "Date", "kind": "number", "db_type": "BIGINT", "distinct": 5, "filled": 5,
         "samples": ["1957", "1958", "1961", "1982", "1964"]},
        {"name": "English title", "kind": "text", "distinct": 5, "filled": 5,
         "samples": ["Requiem for Strings", "Solitude Sonore", "Music of Trees", "Rain Coming",
                     "Star-Isle"]}]},
      {"ref": "abbeys", "rows": 5, "columns": [
        {"name": "Name", "kind": "text", "distinct": 5, "filled": 5,
         "samples": ["Abingdon Abbey", "Bardney Abbey", "Bardsey Abbey", "Barking Abbey",
                     "Dore Abbey"]},
        {"name": "Location", "kind": "text", "distinct": 5, "filled": 5,
         "samples": ["Abingdon", "Bardney", "Aberdaron", "Barking", "Abbey Dore"]},
        {"name": "County", "kind": "text", "distinct": 4, "filled": 5,
         "samples": ["Oxfordshire", "Lincolnshire", "Gwynedd", "Herefordshire"]},
        {"name": "Year dissolved", "kind": "number", "distinct": 3, "filled": 5}]},
      {"ref": "members", "rows": 5, "columns": [
        {"name": "Year", "kind": "number", "distinct": 5, "filled": 5},
        {"name": "Member", "kind": "text", "distinct": 4, "filled": 5,
         "samples": ["Ada Pike", "Tom Reyes", "Lena Ortiz", "Raj Patel"]},
        {"name": "First elected", "kind": "number", "distinct": 4, "filled": 5,
         "samples": ["1998", "2004", "2010", "1990"]},
        {"name": "Ward", "kind": "text", "distinct": 3, "filled": 5,
         "samples": ["North", "South", "East"]}]}]})"));
}

const Calendar kWhenWhereCalendar{.today = absl::CivilDay(2025, 6, 15)};

TEST(WhenWhereAsked, ShowsTheColumnOfTheKindAsked) {
  static const Vocab kTables = WhenWhereTables();
  struct Case {
    const char* question;
    const char* table;
    const char* column;
    std::vector<std::string> filters;
    // The rows picked may be several: the engine answers only where they hold one value.
    bool one_value;
  };
  const Case cases[] = {
      {"when was it held in rome?", "worlds", "Year", {"Location = Rome"}, true},
      {"in what year was it held in prague?", "worlds", "Year", {"Location = Prague"}, true},
      {"when did tamara manina get gold?", "worlds", "Year", {"Gold = Tamara Manina"}, true},
      {"when was the season in the regional division?",
       "seasons",
       "Season",
       {"Division = Regional"},
       true},
      {"what year was the tier 3 season?", "seasons", "Season", {"Tier = 3"}, true},
      // The claim of one leaves the opening standing alone before what it asks of.
      {"what year was the only tier 3?", "seasons", "Season", {"Tier = 3"}, true},
      {"when did they play the hamilton tiger-cats?",
       "schedule",
       "Date",
       {"Opponent = Hamilton Tiger-Cats"},
       false},
      {"when was the loss?", "schedule", "Date", {"Result = Loss"}, true},
      // The verb closing the question says only that the thing happened then.
      {"when was the game against the edmonton eskimos held?",
       "schedule",
       "Date",
       {"Opponent = Edmonton Eskimos"},
       false},
      {"when was the only time they played the montreal concordes?",
       "schedule",
       "Date",
       {"Opponent = Montreal Concordes"},
       false},
      {"when were the losses?", "schedule", "Date", {"Result = Loss"}, false},
      {"where was the game against the edmonton eskimos held?",
       "schedule",
       "Country",
       {"Opponent = Edmonton Eskimos"},
       false},
      {"rain coming and star-isle were composed in what year?",
       "works",
       "Date",
       {"English title in Rain Coming|Star-Isle"},
       true},
      {"when was music of trees written?",
       "works",
       "Date",
       {"English title = Music of Trees"},
       false},
      {"where did tamara manina get gold?", "worlds", "Location", {"Gold = Tamara Manina"}, true},
      {"where did the game against belize take place?",
       "goals",
       "Venue",
       {"Opponent = Belize"},
       true},
      {"where was the friendly held?", "goals", "Venue", {"Competition = Friendly"}, true},
      {"where did denmark play?", "goals", "Venue", {"Opponent = Denmark"}, true},
      {"in which county was bardney abbey located?",
       "abbeys",
       "County",
       {"Name = Bardney Abbey"},
       false},
      {"which abbey was located in abbey dore?",
       "abbeys",
       "Name",
       {"Location = Abbey Dore"},
       false},
      {"which abbeys were located in gwynedd?", "abbeys", "Name", {"County = Gwynedd"}, false},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(kTables, c.question, kWhenWhereCalendar);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    EXPECT_EQ(parsed.choices.output, "list") << c.question;
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{c.column}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(parsed.one_value_asked, c.one_value) << c.question;
  }
}

// Matches by venue, with or without the city each stands in, and members by year, with or
// without the year each was first elected: the second column of the kind competes.
Vocab FixturesTable(bool with_city) {
  nlohmann::json vocab = nlohmann::json::parse(R"({
    "source_id": 13,
    "tables": [
      {"ref": "fixtures", "rows": 4, "columns": [
        {"name": "Date", "kind": "date", "distinct": 4, "filled": 4},
        {"name": "Venue", "kind": "text", "distinct": 3, "filled": 4,
         "samples": ["Parken", "Wembley", "Ullevi"]},
        {"name": "Rival", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Norway", "Iceland", "Wales", "Latvia"]}]}]})");
  if (with_city) {
    vocab["tables"][0]["columns"].push_back(nlohmann::json::parse(R"(
        {"name": "City", "kind": "text", "distinct": 3, "filled": 4,
         "samples": ["Copenhagen", "London", "Gothenburg"]})"));
  }
  return reader::VocabFromJson(vocab);
}

Vocab MembersTable(bool with_first_elected) {
  nlohmann::json vocab = nlohmann::json::parse(R"({
    "source_id": 14,
    "tables": [
      {"ref": "members", "rows": 5, "columns": [
        {"name": "Year", "kind": "number", "distinct": 5, "filled": 5},
        {"name": "Member", "kind": "text", "distinct": 4, "filled": 5,
         "samples": ["Ada Pike", "Tom Reyes", "Lena Ortiz", "Raj Patel"]},
        {"name": "Ward", "kind": "text", "distinct": 3, "filled": 5,
         "samples": ["North", "South", "East"]}]}]})");
  if (with_first_elected) {
    vocab["tables"][0]["columns"].push_back(nlohmann::json::parse(R"(
        {"name": "First elected", "kind": "number", "distinct": 4, "filled": 5,
         "samples": ["1998", "2004", "2010", "1990"]})"));
  }
  return reader::VocabFromJson(vocab);
}

// Read beside one column of the kind, declined beside two: "where" with Venue and City, "when"
// with Year and First elected (which may be the time meant).
TEST(WhenWhereAsked, LeavesCompetingColumnsUnread) {
  static const Vocab kOneVenue = FixturesTable(false);
  static const Vocab kVenueAndCity = FixturesTable(true);
  static const Vocab kOneYear = MembersTable(false);
  static const Vocab kTwoYears = MembersTable(true);
  struct Case {
    const Vocab* alone;
    const Vocab* competing;
    const char* question;
  };
  const Case cases[] = {
      {&kOneVenue, &kVenueAndCity, "where did the game against latvia take place?"},
      {&kOneVenue, &kVenueAndCity, "where was the match with wales played?"},
      {&kOneYear, &kTwoYears, "when was ada pike in ward north?"},
      {&kOneYear, &kTwoYears, "in what year was tom reyes in ward south?"},
  };
  for (const Case& c : cases) {
    const Parsed alone = Parse(*c.alone, c.question, kWhenWhereCalendar);
    EXPECT_TRUE(alone.complete) << c.question << " " << alone.Json().dump();
    EXPECT_EQ(alone.choices.output, "list") << c.question;
    const Parsed competing = Parse(*c.competing, c.question, kWhenWhereCalendar);
    EXPECT_FALSE(competing.complete) << c.question << " " << competing.Json().dump();
  }
}

// "When" is not read where no row is picked nor beside a verb that may name another event, a
// finishing place ("Place") is no place "where"
// asks for, and a land is asked for only where the question says something stands there.
TEST(WhenWhereAsked, DeclinesWhatTheTableMayNotKeep) {
  static const Vocab kTables = WhenWhereTables();
  const Parsed unpicked = Parse(kTables, "when was it held?", kWhenWhereCalendar);
  EXPECT_FALSE(unpicked.complete) << unpicked.Json().dump();
  // A verb of no making ("performed") may date another event than the one the table keeps.
  const Parsed performed =
      Parse(kTables, "when was requiem for strings performed?", kWhenWhereCalendar);
  EXPECT_FALSE(performed.complete) << performed.Json().dump();
  const Parsed finish = Parse(kTables, "where was the season in tier 3?", kWhenWhereCalendar);
  EXPECT_FALSE(finish.complete) << finish.Json().dump();
  // Location beside County: which one "where ... located" asks for is not known.
  const Parsed located = Parse(kTables, "where is bardney abbey located?", kWhenWhereCalendar);
  EXPECT_FALSE(located.complete) << located.Json().dump();
  // Seasons the file read as months ("2007-08" as August 2007) would show a day no cell says.
  static const Vocab kSeasonsAsDates = reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 17,
    "tables": [
      {"ref": "league", "rows": 3, "columns": [
        {"name": "Season", "kind": "date", "distinct": 3, "filled": 3},
        {"name": "North", "kind": "text", "distinct": 3, "filled": 3,
         "samples": ["EC Amberg", "EV Regensburg", "ERC Ingolstadt"]}]}]})"));
  const Parsed months = Parse(kSeasonsAsDates, "when was ec amberg north?", kWhenWhereCalendar);
  EXPECT_FALSE(months.complete) << months.Json().dump();
  // A land may be a side's own rather than where the game was: only "held" and the like say so.
  const Parsed land =
      Parse(kTables, "where did they play the edmonton eskimos?", kWhenWhereCalendar);
  EXPECT_FALSE(land.complete) << land.Json().dump();
}

}  // namespace
}  // namespace ks::answer
