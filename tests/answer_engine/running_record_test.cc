// A game log's running win-loss record asked around a named game, through the whole road of a
// question with no language model: the record on a game's row is the standing once that game
// was played, so "the record after game 3" is game 3's own cell and "before game 3" the one of
// the game before, while any other column after a game is still the next row's. Scores and
// records are written like codes ("W 2-1") but are no codes of the rows: asked after a game
// named by its date, the score is shown, not the date; a thing the log does not hold is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kRecordGamesCsv[] =
    "Game,Date,Opponent,Score,Record\n"
    "1,October 5,Boston,W 3-1,1-0\n"
    "2,October 8,Chicago,L 1-2,1-1\n"
    "3,October 10,Detroit,W 4-0,2-1\n"
    "4,October 12,Toronto,W 2-1,3-1\n"
    "5,October 15,Montreal,L 0-5,3-2\n"
    "6,October 18,Buffalo,W 2-0,4-2\n";

// Records set at each meet: a mark, not a standing that builds up.
constexpr char kMeetsCsv[] =
    "Meet,Event,Record\n"
    "Oslo,100 m,WR\n"
    "Rome,200 m,NR\n"
    "Paris,400 m,CR\n";

class RunningRecordTest : public testing::LoadedFilesTest {
 protected:
  RunningRecordTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(RunningRecordTest, RecordAfterAGameIsOnItsOwnRow) {
  ExpectFirstCells(user_, {{kRecordGamesCsv, "what was their record after game 3?", "2-1"},
                           {kRecordGamesCsv, "what was the record after game 4?", "3-1"},
                           {kRecordGamesCsv, "what was the record before game 3?", "1-1"},
                           {kRecordGamesCsv, "who was the opponent after game 3?", "Toronto"},
                           {kMeetsCsv, "what record came after oslo?", "NR"}});
}

TEST_F(RunningRecordTest, ColumnAskedAfterADayIsTheNextGamesOwn) {
  ExpectFirstCells(
      user_, {{kRecordGamesCsv, "what was the score after october 10?", "W 2-1"},
              {kRecordGamesCsv, "what was the record before october 12?", "2-1"},
              {kRecordGamesCsv, "what was the record after october 10?", "2-1"},
              // "The one" stands for the game said before it.
              {kRecordGamesCsv, "what was the score before the one against toronto?", "W 4-0"},
              // The log holds no venue or attendance: no date stands in for them.
              {kRecordGamesCsv, "what was the venue after game 3?", ""},
              {kRecordGamesCsv, "what was the attendance after october 10?", ""}});
}

}  // namespace
}  // namespace ks::answer
