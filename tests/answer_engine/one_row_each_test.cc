// Two values set against each other by one cell of each, over a column that may hold a value on
// several rows, asked through the whole road of a question with no language model: answered
// only where the file holds each value on one row, declined where one stands on two (its figure
// would be the sum or the largest of two cells).
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Ranks tie at 2; ranks 1 and 3 stand alone.
constexpr char kTiedRanksCsv[] =
    "Rank,Nation,Gold,Silver\n"
    "1,Russia,17,5\n"
    "2,Bulgaria,5,2\n"
    "2,Belarus,5,4\n"
    "3,Ukraine,2,2\n"
    "4,Latvia,1,0\n"
    "5,Spain,0,3\n";

// Russia has two runners; Poland and Ukraine one each.
constexpr char kRunnersCsv[] =
    "Rank,Athlete,Nationality,Time\n"
    "1,Ana Bell,Romania,2:00.06\n"
    "2,Anna Zagorska,Poland,2:00.11\n"
    "3,Irina Vash,Russia,2:00.77\n"
    "4,Laura Gerber,Switzerland,2:01.39\n"
    "5,Tamara Volkova,Ukraine,2:01.86\n"
    "6,Tanya Yegorova,Russia,2:02.64\n";

class OneRowEachTest : public testing::LoadedFilesTest {
 protected:
  OneRowEachTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(OneRowEachTest, AnswersOnlyWhereEachValueStandsOnOneRow) {
  ExpectHeadlinesHold(
      user_,
      {
          {kTiedRanksCsv, "what is the difference in gold between the first and third rank?",
           "15 more"},
          {kTiedRanksCsv, "what is the difference in gold between the second and third rank?", ""},
          {kRunnersCsv, "which nationality had the faster time, Poland or Ukraine?", "Poland"},
          {kRunnersCsv, "which nationality had the faster time, Russia or Ukraine?", ""},
      });
}

}  // namespace
}  // namespace ks::answer
