// The thing a superlative is asked of, named by a noun no heading says ("which building has the
// most floors" over names that end in "Building"; "which country" over a column of countries).
// "Who is the tallest" is the person with the largest height. A noun a short cell of another
// column says, names that are not places and a figure of no kind the word says are left unread.
#include <gtest/gtest.h>

#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// Tall buildings of one city: the names end in what they are, and the notes mention it in
// passing; an owner column names who holds each.
Vocab Buildings() {
  return testing::FileVocab(R"json(
      {"ref": "towers", "rows": 4, "columns": [
        {"name": "rank", "kind": "number", "db_type": "BIGINT", "filled": 4},
        {"name": "name", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Zions Bank Building", "US Bank Plaza", "One Capital Center",
                     "Grove Hotel"]},
        {"name": "owner", "kind": "text", "distinct": 3, "filled": 4,
         "samples": ["First Security Bank", "Capital Group", "Grove Hotels"]},
        {"name": "floors", "kind": "number", "db_type": "BIGINT", "filled": 4},
        {"name": "notes", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Tallest building in the state since 2013.",
                     "Tallest building in the state from 1978 to 2013.",
                     "Built as the head office of a bank.",
                     "The hotel opened a year after the arena next door."]}]})json",
                            61);
}

// A side's record against each side it played: countries, or clubs.
Vocab Record(std::string_view sides) {
  return testing::FileVocab(StrCat(R"json(
      {"ref": "record", "rows": 4, "columns": [
        {"name": "against", "kind": "text", "distinct": 4, "filled": 4, "samples": )json",
                                   sides, R"json(},
        {"name": "played", "kind": "number", "db_type": "BIGINT", "filled": 4},
        {"name": "points", "kind": "number", "db_type": "BIGINT", "filled": 4}]})json"),
                            62);
}

// People of two groups with their heights.
Vocab People() {
  return testing::FileVocab(R"json(
      {"ref": "people_groups", "rows": 6, "columns": [
        {"name": "name", "kind": "text", "distinct": 6, "filled": 6,
         "samples": ["Alan", "George", "Fred", "Steve", "Nick", "Will"]},
        {"name": "age", "kind": "number", "db_type": "BIGINT", "filled": 6},
        {"name": "height", "kind": "number", "db_type": "BIGINT", "filled": 6},
        {"name": "group", "kind": "number", "db_type": "BIGINT", "filled": 6}]})json",
                            63);
}

TEST(ReaderSuperlativeSubjects, RanksRowsNamedByANounTheirNamesEndIn) {
  testing::ExpectReadings(
      Buildings(),
      {
          {"which building has the most floors?",
           "towers",
           {"sum(floors)"},
           {"name"},
           {},
           true,
           "1"},
          {"which building has the fewest floors?",
           "towers",
           {"sum(floors)"},
           {"name"},
           {},
           true,
           "1 asc"},
          {"what building has the highest number of floors?",
           "towers",
           {"sum(floors)"},
           {"name"},
           {},
           true,
           "1"},
          // A kind of owner, which a short cell of another column says: not what the rows are.
          {"which bank has the most floors?", "towers", {"sum(floors)"}, {}, {}, false},
          // "At least" bounds the figure; no ranking is asked.
          {"which building has at least 20 floors?", "towers", {}, {}, {"floors >= 20"}, false},
      });
}

TEST(ReaderSuperlativeSubjects, RanksCountriesOnlyWhereTheRowsAreCountries) {
  const char* const countries = R"(["Portugal", "Japan", "Canada", "Germany"])";
  const char* const clubs = R"(["Arsenal", "Ajax", "Celtic", "Porto"])";
  testing::ExpectReadings(Record(countries), {
                                                 {"which country has the most points?",
                                                  "record",
                                                  {"sum(points)"},
                                                  {"against"},
                                                  {},
                                                  true,
                                                  "1"},
                                             });
  testing::ExpectReadings(
      Record(clubs),
      {
          {"which country has the most points?", "record", {"sum(points)"}, {}, {}, false},
      });
}

TEST(ReaderSuperlativeSubjects, ReadsWhoAtASuperlativeOfTheBody) {
  testing::ExpectReadings(
      People(),
      {
          {"who is the tallest?", "people_groups", {"max(height)"}, {"name"}, {}, true, "1"},
          {"who is the shortest person in group 1?",
           "people_groups",
           {"min(height)"},
           {"name"},
           {"group = 1"},
           true,
           "1 asc"},
          // No weight is held.
          {"who is the heaviest?", "people_groups", {}, {}, {}, false},
      });
}

// Players of a league headed Player, not Name, with what each scored; `figures` adds columns.
Vocab Scorers(std::string_view figures) {
  return testing::FileVocab(StrCat(R"json(
      {"ref": "squad", "rows": 4, "columns": [
        {"name": "player", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Ann Lee", "Bob Stone", "Cara Diaz", "Dan Hart"]},
        {"name": "club", "kind": "text", "distinct": 3, "filled": 4,
         "samples": ["Reds", "Blues", "Greens"]},
        {"name": "age", "kind": "number", "db_type": "BIGINT", "filled": 4})json",
                                   figures, "]}"),
                            64);
}

// The same figures kept for each side of a league, where "who" names no person.
Vocab SideGoals() {
  return testing::FileVocab(R"json(
      {"ref": "sides", "rows": 4, "columns": [
        {"name": "team", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Reds", "Blues", "Greens", "Whites"]},
        {"name": "age", "kind": "number", "db_type": "BIGINT", "filled": 4},
        {"name": "goals", "kind": "number", "db_type": "BIGINT", "filled": 4}]})json",
                            65);
}

TEST(ReaderSuperlativeSubjects, ReadsTheTopScorerByWhatWasScored) {
  constexpr std::string_view kGoals =
      R"json(, {"name": "goals", "kind": "number", "db_type": "BIGINT", "filled": 4})json";
  constexpr std::string_view kGoalsAndPoints =
      R"json(, {"name": "goals", "kind": "number", "db_type": "BIGINT", "filled": 4},
               {"name": "points", "kind": "number", "db_type": "BIGINT", "filled": 4})json";
  testing::ExpectReadings(
      Scorers(kGoals),
      {
          {"who was the top scorer?", "squad", {"sum(goals)"}, {"player"}, {}, true, "1"},
          {"who was the leading goalscorer?", "squad", {"sum(goals)"}, {"player"}, {}, true, "1"},
          {"who is the top goal scorer?", "squad", {"sum(goals)"}, {"player"}, {}, true, "1"},
          // No points are held: the goals are not what was asked.
          {"who was the top points scorer?", "squad", {}, {}, {}, false},
      });
  testing::ExpectReadings(
      Scorers(kGoalsAndPoints),
      {
          {"who was the top points scorer?", "squad", {"sum(points)"}, {"player"}, {}, true, "1"},
          // Goals or points: which one scores is not said.
          {"who was the top scorer?", "squad", {}, {}, {}, false},
      });
  testing::ExpectReadings(SideGoals(), {
                                           {"who was the top scorer?", "sides", {}, {}, {}, false},
                                       });
}

TEST(ReaderSuperlativeSubjects, ReadsWhoIsOldestOverAColumnOfPlayers) {
  testing::ExpectReadings(
      Scorers(""),
      {
          {"who was the oldest member?", "squad", {"max(age)"}, {"player"}, {}, true, "1"},
          {"who was the youngest?", "squad", {"min(age)"}, {"player"}, {}, true, "1 asc"},
      });
  // A side's age is no person's.
  testing::ExpectReadings(SideGoals(), {
                                           {"who is the oldest?", "sides", {}, {}, {}, false},
                                       });
}

// Events, each logged by one network.
Vocab Events() {
  return testing::FileVocab(R"json(
      {"ref": "events", "rows": 6, "columns": [
        {"name": "id", "kind": "text", "distinct": 6, "filled": 6,
         "samples": ["ci1", "ci2", "nc1", "ci3", "us1", "nc2"]},
        {"name": "network", "kind": "text", "distinct": 3, "filled": 6,
         "samples": ["ci", "nc", "us"]},
        {"name": "mag", "kind": "number", "db_type": "DOUBLE", "filled": 6}]})json",
                            66);
}

TEST(ReaderSuperlativeSubjects, TakesAVerbOfRecordingBeforeTheMostRows) {
  testing::ExpectReadings(Events(), {
                                        {"which network recorded the most events?",
                                         "events",
                                         {"count(*)"},
                                         {"network"},
                                         {},
                                         true,
                                         "1"},
                                        {"which network saw the fewest events?",
                                         "events",
                                         {"count(*)"},
                                         {"network"},
                                         {},
                                         true,
                                         "1 asc"},
                                    });
}

}  // namespace
}  // namespace ks::answer
