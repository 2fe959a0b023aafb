// Wins, losses and draws over tables of games asked through the whole road of a question with no
// language model: counted from the column of results, whether it is named for results or is a
// score column whose cells open with the outcome ("W 19–14"), and never added up from a column
// that counts the wins so far row after row.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Wins and Losses count up game by game: their sums (14, 7) count each game again.
constexpr char kRunningTallyCsv[] =
    "Game,Date,Opponent,Result,Wins,Losses\n"
    "1,2019-09-01,Rovers,W 3-1,1,0\n"
    "2,2019-09-08,United,L 0-2,1,1\n"
    "3,2019-09-15,City,W 2-0,2,1\n"
    "4,2019-09-22,Athletic,W 1-0,3,1\n"
    "5,2019-09-29,City,L 1-4,3,2\n"
    "6,2019-10-06,Town,W 2-1,4,2\n";

// The outcome stands before the score; the Record column is the tally as text.
constexpr char kScoreWithOutcomeCsv[] =
    "Week,Opponent,Score,Attendance,Record\n"
    "1,Rovers,W 19–14,5000,1–0\n"
    "2,United,L 8–12,6000,1–1\n"
    "3,City,W 13–9,5500,2–1\n"
    "4,Athletic,W 8–7,4800,3–1\n"
    "5,Albion,L 8–9,7000,3–2\n";

// Win and Loss name the pitchers of each game, which count no games.
constexpr char kPitchersCsv[] =
    "#,Opponent,Score,Win,Loss\n"
    "1,Twins,W 8-1,Morris,Williams\n"
    "2,Twins,W 7-3,Petry,Viola\n"
    "3,Sox,L 2-5,Dotson,Wilcox\n"
    "4,Sox,W 3-2,Lopez,Reed\n";

// A score with no outcome before it tells no side's win.
constexpr char kBareScoreCsv[] =
    "Week,Opponent,Score,Attendance\n"
    "1,Rovers,19–14,5000\n"
    "2,United,8–12,6000\n"
    "3,City,13–9,5500\n";

// Each row is a series, whose Wins are its games won: a figure of the row, added up.
constexpr char kSeriesCsv[] =
    "Round,Opponent,Result,Wins,Losses\n"
    "1,Rovers,W 4–2,4,2\n"
    "2,United,W 4–3,4,3\n"
    "3,City,L 3–4,3,4\n";

// Wins marks each game won with 1: a figure of one game each, added up.
constexpr char kWinMarksCsv[] =
    "Game,Opponent,Result,Wins\n"
    "1,Rovers,W 3-1,1\n"
    "2,United,L 0-2,0\n"
    "3,City,W 2-0,1\n";

struct TallyCase {
  const char* csv;
  std::string question;
  std::string answer;  // empty where the question is declined
};

class ResultTalliesTest : public testing::LoadedFilesTest {
 protected:
  ResultTalliesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(ResultTalliesTest, CountsTheGamesOfTheOutcome) {
  const TallyCase cases[] = {
      {kRunningTallyCsv, "how many wins did they have?", "4"},
      {kRunningTallyCsv, "what was the total number of wins?", "4"},
      {kRunningTallyCsv, "how many losses?", "2"},
      {kRunningTallyCsv, "how many wins against City?", "1"},
      // An average or a figure beside the tally is no count of games.
      {kRunningTallyCsv, "what is the average wins?", ""},
      {kScoreWithOutcomeCsv, "how many games did they win?", "3"},
      {kScoreWithOutcomeCsv, "how many wins?", "3"},
      {kScoreWithOutcomeCsv, "how many games did they lose?", "2"},
      // A win said of the time of the games, or of a margin, keeps no games by itself.
      {kScoreWithOutcomeCsv, "how many games were played before they lost?", ""},
      {kScoreWithOutcomeCsv, "what was the margin of victory against City?", "4"},
      {kPitchersCsv, "how many wins?", "3"},
      {kPitchersCsv, "how many losses?", "1"},
      {kPitchersCsv, "how many losses against the Twins?", "0"},
      {kBareScoreCsv, "how many games did they win?", ""},
      {kSeriesCsv, "how many losses?", "9"},
      {kWinMarksCsv, "how many wins?", "2"},
  };
  for (const TallyCase& c : cases) {
    SCOPED_TRACE(c.question + " over " + std::string(c.csv).substr(0, 40));
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, c.csv, c.question);
    if (!AnsweredAsWanted(asked, c.answer)) continue;
    const Card& card = *asked.card;
    ASSERT_EQ(card.rows.size(), 1u) << card.headline;
    const auto& cell = card.rows[0].back();
    EXPECT_EQ(cell.is_string() ? cell.get<std::string>() : cell.dump(), c.answer) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
