// "The contestant from which state had the highest average": the rows' noun before "from which"
// asks for the group of the row that leads, which the ranking of states by their rows' highest
// figure names. Where a group holds many rows and their figures are added up, the leading group
// may not be the leading row's, and the question still declines.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// A pageant's scores, one contestant a state: Kentucky has the highest average, Oklahoma the
// lowest swimsuit score.
constexpr char kPageantScoresCsv[] =
    "State,Interview,Swimsuit,Evening Gown,Average\n"
    "Idaho,8.688,8.925,8.850,8.821\n"
    "Kentucky,8.863,9.175,9.400,9.146\n"
    "Vermont,8.425,9.013,9.300,8.913\n"
    "Oklahoma,8.688,8.863,8.950,8.834\n";

class NounBeforeWhichTest : public testing::OneFileTest {
 protected:
  NounBeforeWhichTest() : OneFileTest(kPageantScoresCsv, "pageant") {}
};

TEST_F(NounBeforeWhichTest, RowsNounBeforeWhichAsksForTheLeadingRowsGroup) {
  ExpectHeadlinesHold({
      {"the contestant from which state had the highest average?", "Kentucky"},
      {"the contestant from which state had the lowest swimsuit score?", "Oklahoma"},
  });
}

// Scorers of two clubs: Blues has the top scorer, Reds the most goals in all.
constexpr char kClubScorersCsv[] =
    "Player,Club,Goals\n"
    "Ann Bell,Reds,12\n"
    "Bo Carr,Blues,14\n"
    "Cy Dunn,Reds,9\n"
    "Di Eve,Blues,2\n";

class NounBeforeWhichSummedTest : public testing::OneFileTest {
 protected:
  NounBeforeWhichSummedTest() : OneFileTest(kClubScorersCsv, "scorers") {}
};

TEST_F(NounBeforeWhichSummedTest, GroupsOfManyRowsAddedUpDecline) {
  ExpectDeclined("the striker from which club scored the most goals?");
}

}  // namespace
}  // namespace ks::answer
