// Two figures of one row set against each other by a yes or no, asked through the whole road of
// a question with no language model: "did they have more wins than losses in 1999" answers from
// that season's two cells, and where the question picks no one row the reading is declined
// rather than one figure ranked by the other.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kClubSeasonsCsv[] =
    "Season,Coach,Wins,Losses,Home attendance,Away attendance\n"
    "1998,Ann Vale,10,6,40000,35000\n"
    "1999,Ann Vale,7,9,42000,30000\n"
    "2000,Bo Lind,12,4,45000,38000\n"
    "2001,Bo Lind,8,8,39000,41000\n";

struct SetAgainstCase {
  std::string question;
  std::string answer;  // the word the headline opens with; empty where the question is declined
};

class ColumnsSetAgainstTest : public testing::LoadedFilesTest {
 protected:
  ColumnsSetAgainstTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(ColumnsSetAgainstTest, AnswersYesOrNoFromTheTwoCellsOfTheRowPicked) {
  const SetAgainstCase cases[] = {
      {"did they have more wins than losses in 1999?", "No"},
      {"were there more wins than losses in 2000?", "Yes"},
      {"did they have fewer wins than losses in 1999?", "Yes"},
      {"in 2001, was the home attendance higher than the away attendance?", "No"},
      // Equal figures: the first is not above the second.
      {"did they have more wins than losses in 2001?", "No"},
      // No one row picked: each season's wins ranked by its losses answers nothing asked.
      {"did they have more wins than losses?", ""},
      {"did Ann Vale have more wins than losses?", ""},
      // Both ways asked leave the answer open.
      {"were there more wins or losses in 2001?", ""},
  };
  for (const SetAgainstCase& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, kClubSeasonsCsv, c.question);
    if (!AnsweredAsWanted(asked, c.answer)) continue;
    const Card& card = *asked.card;
    EXPECT_EQ(card.headline.substr(0, card.headline.find(':')), c.answer) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
