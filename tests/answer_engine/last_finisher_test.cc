// "Who was the last driver to actually finish the race" over tables of results, asked through the
// whole road of a question with no language model: the last row, in the file's order, whose time
// column holds a time or a gap behind the winner, never one that stopped though it was placed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Cha was placed 4th though the car stopped; Dee and Eve retired.
constexpr char kGrandPrixCsv[] =
    "Pos,Driver,Laps,Time/Retired\n"
    "1,Ann Moss,56,1:57:43.485\n"
    "2,Bo Lind,56,+12.5\n"
    "3,Cy Hart,55,+1 Lap\n"
    "4,Cha Dunn,50,Accident\n"
    "Ret,Dee Vale,43,Gearbox\n"
    "Ret,Eve Pratt,20,Electrical\n";

// Times read as figures: only the blanks, which the notes mark, did not finish.
constexpr char kWalkCsv[] =
    "Rank,Athlete,Time,Notes\n"
    "1,Ann Moss,4:50:10,\n"
    "2,Bo Lind,4:57:20,\n"
    "3,Cy Hart,5:06:06,\n"
    ",Dee Vale,,DNF\n"
    ",Eve Pratt,,DNF\n";

// A time cell that holds a figure besides the time leaves unsure which rows finished.
constexpr char kMarkedTimesCsv[] =
    "Pos,Driver,Time\n"
    "1,Ann Moss,1:35.4\n"
    "2,Bo Lind,1:36.0 (pen)\n"
    "3,Cy Hart,Engine\n";

struct FinisherCase {
  const char* csv;
  std::string question;
  std::string answer;  // empty where the question is declined
};

class LastFinisherTest : public testing::LoadedFilesTest {
 protected:
  LastFinisherTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(LastFinisherTest, ShowsTheLastRowThatHoldsATime) {
  const FinisherCase cases[] = {
      {kGrandPrixCsv, "who was the last driver to actually finish the race?", "Cy Hart"},
      {kGrandPrixCsv, "who was the last driver to actually finish?", "Cy Hart"},
      {kWalkCsv, "who was the last athlete to actually finish the race?", "Cy Hart"},
      {kMarkedTimesCsv, "who was the last driver to actually finish the race?", ""},
  };
  for (const FinisherCase& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, c.csv, c.question);
    if (!AnsweredAsWanted(asked, c.answer)) continue;
    const Card& card = *asked.card;
    ASSERT_EQ(card.rows.size(), 1u) << card.headline;
    EXPECT_EQ(card.rows[0][0], c.answer) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
