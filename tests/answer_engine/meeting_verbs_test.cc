// A verb of meeting a side said of a row at a place among a season's games ("who was the last
// opponent faced", "who did they face after Kites"): the row is the game against the side
// shown, so the verb asks nothing more; with a negation, or of a column that is no other side,
// it is left unread and the question declined.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kSeasonCsv[] =
    "Date,Opponent,Score,Result\n"
    "Sep 3,Hawks,21-14,W\n"
    "Sep 10,Kites,10-17,L\n"
    "Sep 17,Crows,28-3,W\n"
    "Sep 24,Lions,7-7,T\n";

// Away games written with where they were played: the cell says more than the side met.
constexpr char kMarkedSeasonCsv[] =
    "Date,Opponent,Score,Result\n"
    "Sep 3,@ Hawks,21-14,W\n"
    "Sep 10,Kites,10-17,L\n"
    "Sep 17,@ Crows,28-3,W\n";

constexpr char kRacesCsv[] =
    "Race,Driver,Team,Time\n"
    "1,Ann Vale,Red,1:01\n"
    "2,Bo Lind,Blue,1:02\n"
    "3,Cy Park,Green,1:03\n";

class MeetingVerbsTest : public testing::LoadedFilesTest {
 protected:
  MeetingVerbsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(MeetingVerbsTest, AVerbOfMeetingSaysOnlyThatTheRowIsAGameAgainstTheSideShown) {
  ExpectFirstCells(user_, {{kSeasonCsv, "who was the last opponent faced?", "Lions"},
                           {kSeasonCsv, "who was the first opponent they faced?", "Hawks"},
                           {kSeasonCsv, "who was the first opponent they met?", "Hawks"},
                           {kSeasonCsv, "who did they face after kites?", "Crows"},
                           {kSeasonCsv, "which opponent did they play before crows?", "Kites"},
                           // Not facing a side is no game against it.
                           {kSeasonCsv, "who was the last opponent they did not face?", ""},
                           {kMarkedSeasonCsv, "who was the last opponent faced?", ""},
                           // A driver is no side met in a game.
                           {kRacesCsv, "who was the last driver faced?", ""}});
}

}  // namespace
}  // namespace ks::answer
