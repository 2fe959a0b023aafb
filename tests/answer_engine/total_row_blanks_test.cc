// A medal table whose tied nations leave the rank blank and that ends in a total row: leaving
// out the total row keeps the tied rows, whose blank rank is no total.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Greece ties East Germany, so its rank is blank; the last row adds up the others.
constexpr char kMedalsCsv[] =
    "Rank,Nation,Gold,Silver,Bronze,Total\n"
    "1,United States,5,6,5,16\n"
    "2,Jamaica,4,1,1,6\n"
    "3,East Germany,1,0,0,1\n"
    ",Greece,1,0,0,1\n"
    "5,Ivory Coast,0,2,0,2\n"
    ",France,0,0,2,2\n"
    "Total,Total,11,9,8,28\n";

class TotalRowBlanksTest : public testing::OneFileTest {
 protected:
  TotalRowBlanksTest() : OneFileTest(kMedalsCsv, "medals") {}
};

TEST_F(TotalRowBlanksTest, RowsWithABlankRankStayWhenTheTotalRowIsLeftOut) {
  const Card listed = Ask("which nations won at least one gold medal?");
  ASSERT_EQ(listed.status, "ok") << listed.headline;
  std::vector<std::string> nations;
  for (const plugin::Row& row : listed.rows) nations.push_back(row.front().get<std::string>());
  std::sort(nations.begin(), nations.end());
  EXPECT_EQ(nations,
            (std::vector<std::string>{"East Germany", "Greece", "Jamaica", "United States"}));
  EXPECT_NE(Headline("how many nations won at least one gold medal?").find('4'), std::string::npos);
}

}  // namespace
}  // namespace ks::answer
