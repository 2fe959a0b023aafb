// "Who was the first lead vocalist" over a list dated by year asks for one row: where two rows
// share the earliest (or the latest) year, the year cannot tell which came first and the
// question is declined rather than answered with both. One row at that edge is answered, and so
// is a question that asks for several ("who were the first").
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Two singles of 1985, one of 1989.
constexpr char kSinglesCsv[] =
    "Year,Title,Lead vocalist,Album\n"
    "1985,Time Out,Sandi Chick,-\n"
    "1985,Sweat It Out,Peter Blakeley,-\n"
    "1987,Rhymes,John Kenny,Tales\n"
    "1987,New Groove,John Kenny,Tales\n"
    "1989,Clouds,Mara Lind,Weather\n";

class FirstInTimeTiesTest : public testing::LoadedFilesTest {
 protected:
  FirstInTimeTiesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(FirstInTimeTiesTest, OneRowAskedAtAnEdgeOfTimeSharedByTwoIsDeclined) {
  ExpectFirstCells(user_, {{kSinglesCsv, "who was the first lead vocalist?", ""},
                           {kSinglesCsv, "who was the last lead vocalist?", "Mara Lind"},
                           {kSinglesCsv, "which was the last album?", "Weather"}});
}

TEST_F(FirstInTimeTiesTest, SeveralAskedAtTheEdgeKeepTheTie) {
  const testing::AskedOverCsv asked =
      AnsweredOverCsv(user_, kSinglesCsv, "who were the first lead vocalists?");
  ASSERT_TRUE(asked.card.has_value()) << asked.said;
  EXPECT_EQ(asked.card->rows.size(), 2u) << asked.card->headline;
}

}  // namespace
}  // namespace ks::answer
