// The noun after the edge word of an earliest or latest time: "the date of the last fight" is
// the latest date where the rows are fights. A noun that may pick some rows ("the last knockout"),
// an occasion a cell says ("Fight of the Night") and words
// after the noun ("the last fight night") are left unread.
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

// One fighter's record, a fight to a row.
Vocab Fights() {
  return testing::FileVocab(R"json(
      {"ref": "fights", "rows": 8, "columns": [
        {"name": "Res", "kind": "text", "samples": ["Win", "Loss"]},
        {"name": "Opponent", "kind": "text", "distinct": 8, "filled": 8,
         "samples": ["Kelly Kobold", "Kaitlin Young", "Tonya Evinger"]},
        {"name": "Method", "kind": "text", "samples": ["TKO (punches)", "Decision (unanimous)"]},
        {"name": "Event", "kind": "text", "samples": ["EliteXC: Heat", "World Extreme Fighting"]},
        {"name": "Date", "kind": "date", "distinct": 8, "filled": 8,
         "samples": ["2009-08-15", "2008-10-04", "2008-05-31"]},
        {"name": "Location", "kind": "text", "samples": ["Sunrise, Florida", "Newark, New Jersey"]}]})json",
                            71);
}

// A card of bouts, where a note says "fight": some rows are fights of a kind.
Vocab Card() {
  return testing::FileVocab(R"json(
      {"ref": "card", "rows": 6, "columns": [
        {"name": "Date", "kind": "date", "distinct": 6, "filled": 6,
         "samples": ["2009-10-01", "2009-10-08"]},
        {"name": "Opponent", "kind": "text", "samples": ["Ana Reyes", "Bo Lind"]},
        {"name": "Notes", "kind": "text", "samples": ["Fight of the Night", "Title bout"]}]})json",
                            72);
}

// League matches, a match to a row.
Vocab FightMatches() {
  return testing::FileVocab(R"json(
      {"ref": "matches", "rows": 900, "columns": [
        {"name": "date", "kind": "date", "distinct": 300, "filled": 900,
         "samples": ["2013-07-20", "2014-05-11"]},
        {"name": "division", "kind": "text", "samples": ["Bundesliga", "Premier League"]},
        {"name": "home_team", "kind": "text", "samples": ["FK Austria Wien", "SC Wiener Neustadt"]},
        {"name": "away_team", "kind": "text", "samples": ["FC Admira Wacker", "FC RB Salzburg"]},
        {"name": "home_score", "kind": "number", "db_type": "BIGINT"},
        {"name": "away_score", "kind": "number", "db_type": "BIGINT"}]})json",
                            74);
}

TEST(ReaderTimeEdgeNoun, TakesTheNounOfTheRows) {
  testing::ExpectReadings(
      Fights(), {
                    {"what was the date of the last fight?", "fights", {"max(Date)"}, {}, {}, true},
                    {"when was the first fight?", "fights", {"min(Date)"}, {}, {}, true},
                    // A closing verb says only that the fight came about.
                    {"when did the last fight take place?", "fights", {"max(Date)"}, {}, {}, true},
                    {"when was the last fight held?", "fights", {"max(Date)"}, {}, {}, true},
                });
  testing::ExpectReadings(
      FightMatches(),
      {
          {"when was the last match played?", "matches", {"max(date)"}, {}, {}, true},
      });
  testing::ExpectReadings(Fights(),
                          {
                              // The event's name holds "Fighting", another word.
                              {"when was the last fight?", "fights", {"max(Date)"}, {}, {}, true},
                          });
}

TEST(ReaderTimeEdgeNoun, LeavesNounsThatMayPickRows) {
  testing::ExpectReadings(
      Fights(),
      {
          // A knockout is some of the fights.
          {"what was the date of the last knockout?", "fights", {"max(Date)"}, {}, {}, false},
          // Words after the noun say more of it.
          {"what was the date of the last fight night?", "fights", {"max(Date)"}, {}, {}, false},
      });
  testing::ExpectReadings(
      Card(), {
                  // A cell says "fight": it may be some of the rows.
                  {"what was the date of the last fight?", "card", {"max(Date)"}, {}, {}, false},
              });
}

}  // namespace
}  // namespace ks::answer
