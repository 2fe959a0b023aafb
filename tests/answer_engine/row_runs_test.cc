// The row beside a value that stands on a run of rows, asked for the value's own column ("which
// tournament came before X"): the answer is the nearest row holding another value, the same for
// every row of the run. Asked for another column, each row of the run has its own neighbour, and
// the question is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// Teams by the tournament they played in; Cup A stands on a run of two rows and again last.
constexpr char kTournamentsCsv[] =
    "tournament,team\n"
    "Cup A,Reds\n"
    "Cup A,Blues\n"
    "League B,Greens\n"
    "League B,Golds\n"
    "League B,Whites\n"
    "Cup C,Blacks\n"
    "Cup A,Pinks\n";

class RowRunsTest : public testing::OneFileTest {
 protected:
  RowRunsTest() : OneFileTest(kTournamentsCsv, "tournaments") {}
};

TEST_F(RowRunsTest, TheValuesOwnColumnSkipsTheRunOfEqualValues) {
  const struct {
    std::string question;
    std::string row;
  } cases[] = {
      {"what tournament was before League B?", "Cup A"},
      {"which tournament is listed after League B?", "Cup C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline;
    EXPECT_NE(card.headline.find(c.row), std::string::npos) << card.headline;
  }
}

TEST_F(RowRunsTest, DeclinesWhereTheRowsOfTheValueHaveDifferentNeighbours) {
  // Cup A's rows are followed by League B and by no row at all.
  ExpectDeclined("which tournament is listed after Cup A?");
  // Each row of League B's run has a team of its own before it.
  ExpectDeclined("which team is listed before League B?");
}

}  // namespace
}  // namespace ks::answer
