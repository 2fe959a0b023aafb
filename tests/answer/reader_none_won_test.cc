// None of what was won, lost or drawn ("never won a race", "did not lose a game") beside a count
// of the games played and a count of each outcome is the count of that outcome at 0.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

// Turns small JSON tables of results into vocabularies and checks which column the reader filters
// at 0 when a question denies an outcome. Each table constant goes through WonTable, and the
// vocabulary is then either handed to ExpectReadings with the readings wanted or parsed directly
// where the reading must stay incomplete. The tables differ in which counts they hold, so the same
// noun can lead to a filter in one and to no complete reading in another. Every check builds its
// own vocabulary from constants, so the tests can run in any order.
Vocab WonTable(std::string_view table_json) { return testing::FileVocab(table_json, 91); }

// Drivers' seasons: the races run and the races won.
constexpr std::string_view kDrivers = R"({"ref": "drivers", "rows": 8, "columns": [
    {"name": "driver", "kind": "text", "distinct": 8,
     "samples": ["Ayrton Senna", "Alain Prost", "Nigel Mansell", "Gerhard Berger",
                 "Nelson Piquet", "Jean Alesi", "Riccardo Patrese", "Thierry Boutsen"]},
    {"name": "team", "kind": "text", "distinct": 5,
     "samples": ["McLaren", "Ferrari", "Benetton", "Tyrrell", "Williams"]},
    {"name": "races", "kind": "number", "filled": 8, "least": 0, "samples": ["16", "15", "0"]},
    {"name": "wins", "kind": "number", "filled": 8, "least": 0, "samples": ["6", "0", "1"]}]})";

// Drivers with the races they ran only.
constexpr std::string_view kRacesRun = R"({"ref": "drivers", "rows": 8, "columns": [
    {"name": "driver", "kind": "text", "distinct": 8, "samples": ["Ayrton Senna", "Jean Alesi"]},
    {"name": "races", "kind": "number", "filled": 8, "least": 0, "samples": ["16", "0"]},
    {"name": "titles", "kind": "number", "filled": 8, "least": 0, "samples": ["3", "0"]}]})";

// The noun "race" matches the races column, but the verb must win: the filter is on wins. Both
// columns sample a 0, so a filter on races would look plausible and count drivers who never
// started. All 8 rows are filled and the least is 0, so a driver without a win shows as 0 and not
// as an empty cell.
TEST(NoneOfWhatWasWon, IsACountOfWinsAtNought) {
  testing::ExpectReadings(
      WonTable(kDrivers),
      {
          {"how many drivers never won a race", "drivers", {"count(*)"}, {}, {"wins = 0"}, true},
          {"how many drivers did not win a race?", "drivers", {"count(*)"}, {}, {"wins = 0"}, true},
          {"how many drivers have not won any races?",
           "drivers",
           {"count(*)"},
           {},
           {"wins = 0"},
           true},
          {"how many drivers have no wins?", "drivers", {"count(*)"}, {}, {"wins = 0"}, true},
      });
  // With no wins column, the noun itself can be the thing won: titles counts titles, so "never won
  // a title" is titles = 0. The same table must not treat races that way.
  testing::ExpectReadings(WonTable(kRacesRun), {
                                                   {"how many drivers never won a title?",
                                                    "drivers",
                                                    {"count(*)"},
                                                    {},
                                                    {"titles = 0"},
                                                    true},
                                               });
}

// A league table: games played and how they came out.
constexpr std::string_view kLeague = R"({"ref": "league", "rows": 5, "columns": [
    {"name": "team", "kind": "text", "distinct": 5,
     "samples": ["Reds", "Blues", "Greens", "Whites", "Blacks"]},
    {"name": "games", "kind": "number", "filled": 5, "least": 0, "samples": ["10", "0"]},
    {"name": "wins", "kind": "number", "filled": 5, "least": 0, "samples": ["5", "0", "7"]},
    {"name": "losses", "kind": "number", "filled": 5, "least": 0, "samples": ["0", "4", "10"]},
    {"name": "draws", "kind": "number", "filled": 5, "least": 0, "samples": ["5", "3", "0"]}]})";

// The noun stays "game" while the verb picks the column: lose and lost give losses, draw gives
// draws, win gives wins. Just one filter is expected, so a team with 0 games and 0 losses is
// counted among those that did not lose.
TEST(NoneOfWhatWasWon, IsTheCountOfHowTheGamesCameOut) {
  // The table is called league, not teams, and the measure expected is count_distinct(team); the
  // drivers questions, whose noun is also the table's ref, expect count(*).
  testing::ExpectReadings(WonTable(kLeague), {
                                                 {"how many teams did not lose a game?",
                                                  "league",
                                                  {"count_distinct(team)"},
                                                  {},
                                                  {"losses = 0"},
                                                  true},
                                                 {"how many teams never lost a game?",
                                                  "league",
                                                  {"count_distinct(team)"},
                                                  {},
                                                  {"losses = 0"},
                                                  true},
                                                 {"how many teams did not draw a game?",
                                                  "league",
                                                  {"count_distinct(team)"},
                                                  {},
                                                  {"draws = 0"},
                                                  true},
                                                 {"how many teams did not win any games?",
                                                  "league",
                                                  {"count_distinct(team)"},
                                                  {},
                                                  {"wins = 0"},
                                                  true},
                                                 // The games played are the games counted.
                                                 {"how many teams have not played a game?",
                                                  "league",
                                                  {"count_distinct(team)"},
                                                  {},
                                                  {"games = 0"},
                                                  true},
                                             });
  // Games had some other way are none of the games played.
  const Parsed hosted = Parse(WonTable(kLeague), "how many teams did not host a game?", Calendar{});
  // A fallback to games = 0 would answer about teams that did not play, so an unmatched verb has
  // to leave the reading incomplete.
  EXPECT_FALSE(hosted.complete) << hosted.Json().dump();
}

TEST(NoneOfWhatWasWon, LeftWhereNoColumnCountsTheGamesWon) {
  const struct {
    std::string_view table;
    const char* question;
  } cases[] = {
      // Races run, not races won: no count of wins is kept.
      {kRacesRun, "how many drivers never won a race"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(WonTable(c.table), c.question, Calendar{});
    // The whole filter list is compared, so this rules out races = 0 standing alone; the
    // completeness check below covers other partial readings.
    EXPECT_NE(testing::FilterTexts(parsed.choices), std::vector<std::string>{"races = 0"})
        << c.question;
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
