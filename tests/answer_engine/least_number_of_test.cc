// "The least number of points" over a loaded race whose riders carry a "No" column: the words
// "number of" after the rank word say how many points, so the card names the rider with the
// fewest points, never a ranking of each rider and race number.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// A race's riders with their race numbers; Dee Marr scored the fewest points, Ada Kell the most.
constexpr char kRidersCsv[] =
    "Pos,No,Rider,Manufacturer,Points\n"
    "1,58,Ada Kell,Gilera,25\n"
    "2,19,Bo Lind,Aprilia,20\n"
    "3,6,Cy Moss,Derbi,16\n"
    "4,44,Dee Marr,Gilera,13\n"
    "5,12,Eve Stone,Aprilia,14\n";

class LeastNumberOfTest : public testing::OneFileTest {
 protected:
  LeastNumberOfTest() : OneFileTest(kRidersCsv, "riders") {}
};

TEST_F(LeastNumberOfTest, NumberOfAfterTheRankWordRanksTheFigure) {
  struct Case {
    const char* question;
    const char* named;
  };
  const Case cases[] = {
      {"which rider had the least number of points?", "Dee Marr"},
      {"which rider had the lowest number of points?", "Dee Marr"},
      {"which rider had the highest number of points?", "Ada Kell"},
  };
  for (const Case& c : cases) {
    const std::string headline = Headline(c.question);
    EXPECT_NE(headline.find(c.named), std::string::npos) << c.question << ": " << headline;
  }
}

}  // namespace
}  // namespace ks::answer
