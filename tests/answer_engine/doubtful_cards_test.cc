// Cards that would read plainly yet answer another question, asked through the whole road of a
// question with no language model: a team's "most home goals" ranked by its best single match,
// and a rank no row holds shown as "nothing matched" where tied rows leave the rank blank.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Each home team plays at home several times: United and City score 4 once, Rovers the most
// over all its home matches (3 + 1 + 2).
constexpr char kHomeMatchesCsv[] =
    "date,home_team,away_team,home_score,away_score\n"
    "2023-08-01,Rovers,United,3,1\n"
    "2023-08-08,City,Rovers,2,2\n"
    "2023-08-15,United,City,4,0\n"
    "2023-08-22,Rovers,City,1,0\n"
    "2023-08-29,City,United,1,3\n"
    "2023-09-05,United,Rovers,0,2\n"
    "2023-09-12,Rovers,United,2,1\n"
    "2023-09-19,City,Rovers,4,1\n";

// Tied nations leave the rank blank: no nation is ranked 4th or 7th in the file.
constexpr char kBlankRanksCsv[] =
    "Rank,Nation,Gold,Silver,Bronze,Total\n"
    "1,China,10,5,3,18\n"
    "2,Japan,6,7,4,17\n"
    "3,South Korea,4,4,6,14\n"
    ",North Korea,4,4,6,14\n"
    "5,India,2,1,3,6\n"
    "6,Thailand,1,2,2,5\n"
    ",Vietnam,1,2,2,5\n"
    "8,Nepal,0,1,0,1\n";

class DoubtfulCardsTest : public testing::LoadedFilesTest {
 protected:
  DoubtfulCardsTest()
      : user_(AddUser("ann", "user")),
        matches_(AddCsv(kHomeMatchesCsv, "matches.csv", "matches")),
        medals_(AddCsv(kBlankRanksCsv, "medals.csv", "medals")) {}

  void ExpectSays(int64_t source, const std::string& question, const std::string& says) {
    SCOPED_TRACE(question);
    const std::string headline = AskedHeadline(question, source, user_);
    EXPECT_NE(headline.find(says), std::string::npos) << headline;
  }

  store::User user_;
  int64_t matches_ = 0;
  int64_t medals_ = 0;
};

TEST_F(DoubtfulCardsTest, TheMostOfARepeatedGroupIsNotItsBestRow) {
  ExpectSays(matches_, "which home team scored the most home goals?", "declined");
  // The highest score is a level of one row: the best single match is meant.
  ExpectSays(matches_, "which home team had the highest home score?", "City and United");
}

TEST_F(DoubtfulCardsTest, ARankNoRowHoldsBesideBlankRanksDeclines) {
  ExpectSays(medals_, "which nation ranked 4th?", "declined");
  ExpectSays(medals_, "which nation ranked 7th?", "declined");
  ExpectSays(medals_, "which nation ranked 5th?", "India");
  ExpectSays(medals_, "which nation ranked 2nd?", "Japan");
}

}  // namespace
}  // namespace ks::answer
