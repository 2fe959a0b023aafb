// A figure of one side's goals less the other's, asked through the whole road of a question with
// no language model: a column headed "Goal difference" answers to "goal differential", and a
// "Difference" said alone is no such figure.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kGoalTableCsv[] =
    "Position,Club,Played,Points,Goals for,Goals against,Goal Difference\n"
    "1,Ash Rovers,10,24,21,8,+13\n"
    "2,Elm United,10,19,15,11,+4\n"
    "3,Oak Town,10,12,10,14,-4\n"
    "4,Yew Athletic,10,4,6,19,-13\n";

// The gap behind the winner, in seconds: no differential of anything.
constexpr char kRaceGapsCsv[] =
    "Pos,Driver,Time,Difference\n"
    "1,Ann Moss,6:26:15,0.0\n"
    "2,Bo Lind,6:30:12,3.57\n"
    "3,Cy Hart,6:37:17,11.02\n";

class GoalDifferentialTest : public testing::LoadedFilesTest {
 protected:
  GoalDifferentialTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(GoalDifferentialTest, ReadsTheDifferentialAsTheDifferenceColumn) {
  ExpectHeadlinesHold(
      user_, {
                 {kGoalTableCsv, "what is the goal differential of Elm United?", "4"},
                 {kGoalTableCsv, "which club had the best goal differential?", "Ash Rovers"},
                 {kGoalTableCsv,
                  "what is the gap in goal differential between Ash Rovers and Oak Town?", "17"},
                 {kRaceGapsCsv, "what is the differential of Bo Lind?", ""},
             });
}

}  // namespace
}  // namespace ks::answer
