// One side's points over a record of one team's games whose score cells lead with that team's
// outcome ("W 19–14", "L 8–12"), asked through the whole road of a question with no language
// model: the team's own number is the larger of a win and the smaller of a loss, whichever the
// cell writes first, and the opponent's the other. Without the outcome in every cell, or beside
// home and away team columns, no side's number is known and the question is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// The team's own number first.
constexpr char kOwnFirstCsv[] =
    "Week,Opponent,Result,Attendance\n"
    "1,Rovers,W 19–14,5000\n"
    "2,United,L 8–12,6000\n"
    "3,City,W 13–9,5500\n"
    "4,Athletic,D 7–7,4800\n"
    "5,Albion,L 20–27,7000\n";

// The winner's number first, so that a loss writes the opponent's number first.
constexpr char kWinnerFirstCsv[] =
    "Week,Opponent,Result\n"
    "1,Rovers,W 19–14\n"
    "2,United,L 12–8\n"
    "3,City,W 13–9\n"
    "4,Albion,L 27–20\n";

// No outcome before the score: which number is the team's is not in the cells.
constexpr char kScoresWithoutOutcomeCsv[] =
    "Week,Opponent,Result\n"
    "1,Rovers,19–14\n"
    "2,United,8–12\n"
    "3,City,13–9\n";

// Home and away teams beside the score: no one side the table is the record of.
constexpr char kSidesCsv[] =
    "Home team,Result,Away team\n"
    "Rovers,W 19–14,United\n"
    "City,L 8–12,Albion\n";

// A column named Team holds the opponents: "the team" could be either side.
constexpr char kTeamColumnCsv[] =
    "Game,Team,Score\n"
    "1,Rovers,W 101–94\n"
    "2,United,L 88–97\n";

struct SideCase {
  const char* csv;
  std::string question;
  std::string answer;  // empty where the question is declined
};

class SideOfOutcomeTest : public testing::LoadedFilesTest {
 protected:
  SideOfOutcomeTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(SideOfOutcomeTest, ReadsTheSideFromTheOutcomeOfEachCell) {
  const SideCase cases[] = {
      // Own 19, 8, 13, 7, 20; the opponents' 14, 12, 9, 7, 27.
      {kOwnFirstCsv, "how many games did they score more than 10 points?", "3"},
      {kOwnFirstCsv, "in how many games did we score at least 13 points?", "3"},
      {kOwnFirstCsv, "who was the only opponent to score 27 points?", "Albion"},
      // The opponent said as the one who scored is no group of the games counted.
      {kOwnFirstCsv, "in how many games did the opponent score less than 10 points?", ""},
      // The same games with the winner's number first read the same.
      {kWinnerFirstCsv, "how many games did they score more than 10 points?", "3"},
      {kWinnerFirstCsv, "who was the only opponent to score 27 points?", "Albion"},
      {kWinnerFirstCsv, "who was the only opponent that scored 14 points?", "Rovers"},
      // The extreme or the total of one side's number.
      {kOwnFirstCsv, "what was the fewest points they scored?", "7"},
      {kOwnFirstCsv, "what is the most points scored against them?", "27"},
      {kOwnFirstCsv, "how many points did they score in total?", "67"},
      {kOwnFirstCsv, "how many points did the opponents score?", "69"},
      {kWinnerFirstCsv, "what was the fewest points they scored?", "8"},
      {kWinnerFirstCsv, "what was the highest number of points scored by an opponent?", "27"},
      {kScoresWithoutOutcomeCsv, "how many games did they score more than 10 points?", ""},
      {kScoresWithoutOutcomeCsv, "what was the fewest points they scored?", ""},
      {kSidesCsv, "how many points did they score in total?", ""},
      {kSidesCsv, "how many games did they score more than 10 points?", ""},
      {kTeamColumnCsv, "how many games did the team score more than 90 points?", ""},
      {kTeamColumnCsv, "how many games did they score more than 90 points?", ""},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.question + " over " + std::string(c.csv).substr(0, 40));
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, c.csv, c.question);
    if (!AnsweredAsWanted(asked, c.answer)) continue;
    const Card& card = *asked.card;
    std::string cells;
    for (const auto& row : card.rows) {
      const auto& cell = row.back();
      if (!cells.empty()) cells += ", ";
      cells += cell.is_string() ? cell.get<std::string>() : cell.dump();
    }
    EXPECT_EQ(cells, c.answer) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
