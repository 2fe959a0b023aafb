// Superlatives said with more words: "how many drivers completed the most laps" counts the rows
// holding the largest laps; "the most people in attendance" and "the fewest fans attending" rank
// by the attendance alone.
#include <absl/time/civil_time.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "answer/calendar.h"
#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::FileVocab;

Vocab MostPhrasesFile(std::string_view table) { return FileVocab(table, 61); }

// One race's finishers, one row a driver.
const Vocab& MostPhrasesRace() {
  static const Vocab kRace = MostPhrasesFile(R"({"ref": "race_result", "rows": 12, "columns": [
      {"name": "pos", "kind": "number", "distinct": 12, "filled": 12, "least": 1, "most": 12},
      {"name": "driver", "kind": "text", "distinct": 12, "filled": 12,
       "samples": ["Ana Ruiz", "Ben Holt", "Cato Lind"]},
      {"name": "team", "kind": "text", "distinct": 5, "filled": 12,
       "samples": ["Arrow", "Blaze", "Comet", "Drift", "Ember"]},
      {"name": "laps", "kind": "number", "role": "measure", "distinct": 5, "filled": 12, "least": 7, "most": 53},
      {"name": "points", "kind": "number", "role": "measure", "distinct": 8, "filled": 12, "least": 0,
       "most": 9}]})");
  return kRace;
}

// The same race with a total row closing it: the largest laps are the total's.
const Vocab& MostPhrasesRaceWithTotal() {
  static const Vocab kRace = MostPhrasesFile(R"({"ref": "race_result", "rows": 5, "columns": [
      {"name": "driver", "kind": "text", "distinct": 5, "filled": 5,
       "samples": ["Ana Ruiz", "Ben Holt", "Cato Lind", "Dee Marsh", "Total"]},
      {"name": "laps", "kind": "number", "role": "measure", "distinct": 4, "filled": 5, "least": 20,
       "most": 180}]})");
  return kRace;
}

// Distances ridden, in fractions of a kilometre.
const Vocab& MostPhrasesRides() {
  static const Vocab kRides = MostPhrasesFile(R"({"ref": "rides", "rows": 4, "columns": [
      {"name": "rider", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["Ana Ruiz", "Ben Holt", "Cato Lind", "Dee Marsh"]},
      {"name": "distance", "kind": "number", "role": "measure", "distinct": 4, "filled": 4, "least": 1.5,
       "most": 12.75}]})");
  return kRides;
}

// A club's games, one row a game.
const Vocab& MostPhrasesGames() {
  static const Vocab kGames = MostPhrasesFile(R"({"ref": "club_games", "rows": 6, "columns": [
      {"name": "opponent", "kind": "text", "distinct": 6, "filled": 6,
       "samples": ["Harbour Town", "Millbrook", "Eastfield", "Stonebridge", "Oakvale",
                   "Redmoor"]},
      {"name": "venue", "kind": "text", "distinct": 2, "filled": 6, "samples": ["Home", "Away"]},
      {"name": "attendance", "kind": "number", "role": "measure", "distinct": 6, "filled": 6, "least": 4100,
       "most": 18250}]})");
  return kGames;
}

// True when the reading keeps the rows at one value of `column`, as a count at its extreme does.
bool KeepsRowsAtOneValue(const Vocab& vocab, std::string_view question, std::string_view column) {
  const Parsed parsed = Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
  const std::string prefix = std::string(column) + " = ";
  for (const std::string& filter : testing::FilterTexts(parsed.choices)) {
    if (filter.starts_with(prefix)) return true;
  }
  return false;
}

TEST(MostPhrases, HowManyHoldTheExtremeCountsTheRowsAtIt) {
  ExpectReadings(MostPhrasesRace(),
                 {
                     {.question = "how many drivers completed the most laps?",
                      .table = "race_result",
                      .measures = {"count_distinct(driver)"},
                      .filters = {"laps = 53"},
                      .complete = true},
                     {.question = "how many drivers had the fewest laps?",
                      .table = "race_result",
                      .measures = {"count_distinct(driver)"},
                      .filters = {"laps = 7"},
                      .complete = true},
                     {.question = "how many drivers tied for the most points",
                      .table = "race_result",
                      .measures = {"count_distinct(driver)"},
                      .filters = {"points = 9"},
                      .complete = true},
                     {.question = "how many drivers finished the highest number of laps?",
                      .table = "race_result",
                      .measures = {"count_distinct(driver)"},
                      .filters = {"laps = 53"},
                      .complete = true},
                 });
}

// Anything that makes the column's own extreme the wrong one, or a word left that the count
// does not read, leaves the question unread.
TEST(MostPhrases, CountAtExtremeDeclinesWhereTheExtremeIsNotSure) {
  struct Unread {
    const Vocab& vocab;
    std::string_view question;
    std::string_view column;
  };
  const Unread kUnread[] = {
      // A condition: the extreme of the rows kept is not the column's.
      {MostPhrasesRace(), "how many drivers of team arrow completed the most laps?", "laps"},
      // A verb of another deed.
      {MostPhrasesRace(), "how many drivers lost the most laps?", "laps"},
      // The figure does not close the question.
      {MostPhrasesRace(), "how many drivers completed the most laps in the wet?", "laps"},
      // A total row holds the largest laps.
      {MostPhrasesRaceWithTotal(), "how many drivers completed the most laps?", "laps"},
      // A fraction written back may not equal the stored figure.
      {MostPhrasesRides(), "how many riders had the most distance?", "distance"},
  };
  for (const Unread& unread : kUnread) {
    SCOPED_TRACE(unread.question);
    EXPECT_FALSE(KeepsRowsAtOneValue(unread.vocab, unread.question, unread.column));
  }
}

TEST(MostPhrases, PeopleSaidOfAnAttendanceAddNothing) {
  ExpectReadings(MostPhrasesGames(),
                 {
                     {.question = "which opponent had the most people in attendance?",
                      .table = "club_games",
                      .measures = {"sum(attendance)"},
                      .groupings = {"opponent"},
                      .complete = true,
                      .top = "1"},
                     {.question = "which opponent had the fewest fans attending?",
                      .table = "club_games",
                      .measures = {"sum(attendance)"},
                      .groupings = {"opponent"},
                      .complete = true,
                      .top = "1 asc"},
                     {.question = "which opponent had the least number of fans attending?",
                      .table = "club_games",
                      .measures = {"sum(attendance)"},
                      .groupings = {"opponent"},
                      .complete = true,
                      .top = "1 asc"},
                     {.question = "which opponent had the least spectators in attendance",
                      .table = "club_games",
                      .measures = {"sum(attendance)"},
                      .groupings = {"opponent"},
                      .complete = true,
                      .top = "1 asc"},
                 });
}

}  // namespace
}  // namespace ks::answer
