// Cards that would read plainly yet answer another question, asked through the whole road of a
// question with no language model: a team's "most home goals" ranked by its best single match,
// a rank no row holds shown as "nothing matched" where tied rows leave the rank blank, and a
// bound said with no number ("at most") read as if it were never said, and a value kept whole
// where other cells list it among others ("England, Wales").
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

// One row to each athlete, the best times first; each time with its wind.
constexpr char kSprintCsv[] =
    "Pos.,Time,Athlete\n"
    "1,12.21 (+0.7),Yordanka Donkova\n"
    "2,12.25 (+1.4),Ginka Zagorcheva\n"
    "3,12.26 (+1.7),Ludmila Narozhilenko\n"
    "4,12.28 (-0.5),Sally Pearson\n"
    "5,12.33 (-0.3),Gail Devers\n"
    "6,12.36 (+1.9),Grazyna Rabsztyn\n"
    "7,12.44 (-0.5),Olga Shishigina\n";

// Some surnames came from one country, others from several listed in one cell.
constexpr char kSurnamesCsv[] =
    "Name,Rank,Country of origin,Region\n"
    "Smith,1,\"England, Scotland\",North\n"
    "Johnson,2,England,South\n"
    "Williams,3,\"England, Wales\",West\n"
    "Brown,4,Scotland / England,North\n"
    "Jones,5,Wales,West\n"
    "Miller,6,Germany,South\n";

// A place named by the country it lies in, beside that country's own rows.
constexpr char kPlacesCsv[] =
    "Country,Year,Population\n"
    "China,2000,1262\n"
    "China,2005,1304\n"
    "\"Hong Kong, China\",2000,6.7\n"
    "\"Hong Kong, China\",2005,6.8\n"
    "India,2000,1057\n"
    "India,2005,1147\n";

class DoubtfulCardsTest : public testing::LoadedFilesTest {
 protected:
  DoubtfulCardsTest()
      : user_(AddUser("ann", "user")),
        matches_(AddCsv(kHomeMatchesCsv, "matches.csv", "matches")),
        medals_(AddCsv(kBlankRanksCsv, "medals.csv", "medals")),
        sprints_(AddCsv(kSprintCsv, "sprints.csv", "sprints")),
        surnames_(AddCsv(kSurnamesCsv, "surnames.csv", "surnames")),
        places_(AddCsv(kPlacesCsv, "places.csv", "places")) {}

  void ExpectSays(int64_t source, const std::string& question, const std::string& says) {
    SCOPED_TRACE(question);
    const std::string headline = AskedHeadline(question, source, user_);
    EXPECT_NE(headline.find(says), std::string::npos) << headline;
  }

  store::User user_;
  int64_t matches_ = 0;
  int64_t medals_ = 0;
  int64_t sprints_ = 0;
  int64_t surnames_ = 0;
  int64_t places_ = 0;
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

TEST_F(DoubtfulCardsTest, ABoundWithNoNumberIsNeverDropped) {
  // The edge of a figure is asked, not the athletes ranked by their total time.
  ExpectSays(sprints_, "to make the top 5 list, what can an athlete's time be at most?",
             "declined");
  ExpectSays(sprints_, "what can an athlete's time be at most?", "declined");
  ExpectSays(sprints_, "at least how many athletes ran?", "declined");
  // With its number, the bound keeps the rows.
  ExpectSays(medals_, "how many nations won at least 4 gold?", "4");
}

TEST_F(DoubtfulCardsTest, AValueOtherCellsListAmongOthersIsNotMatchedWholeAlone) {
  // Johnson alone is England's whole cell; Smith, Williams and Brown list England too.
  ExpectSays(surnames_, "how many names have england as a country of origin?", "declined");
  ExpectSays(surnames_, "which names have england as their country of origin?", "declined");
  // A value no cell lists with others keeps its rows as written.
  ExpectSays(surnames_, "how many names have germany as a country of origin?", "1");
  ExpectSays(surnames_, "how many names are in the west region?", "2");
  // "Hong Kong, China" lists nothing: no cell is Hong Kong alone.
  ExpectSays(places_, "population of china in 2005", "1,304");
}

}  // namespace
}  // namespace ks::answer
