// None of what was won ("never won a race") beside a count of the races run and a count of wins
// is the count of wins at 0.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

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
  testing::ExpectReadings(WonTable(kRacesRun), {
                                                   {"how many drivers never won a title?",
                                                    "drivers",
                                                    {"count(*)"},
                                                    {},
                                                    {"titles = 0"},
                                                    true},
                                               });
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
    EXPECT_NE(testing::FilterTexts(parsed.choices), std::vector<std::string>{"races = 0"})
        << c.question;
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
