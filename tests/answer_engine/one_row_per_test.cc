// The largest or smallest figure "in a single month" (or day, or year), asked through the whole
// road of a question with no language model: over a table with one row for each month it is the
// largest row; where a period holds two rows it is declined, since the largest row is then not
// the figure of one period.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// One row a month over two years; wounds peak at 90 in March 1855, disease is lowest (2) in
// June 1854.
constexpr char kMonthlyCsv[] =
    "date,wounds,disease\n"
    "1854-04-01,10,5\n"
    "1854-05-01,20,4\n"
    "1854-06-01,30,2\n"
    "1854-07-01,15,8\n"
    "1855-01-01,60,40\n"
    "1855-02-01,70,30\n"
    "1855-03-01,90,20\n"
    "1855-04-01,40,10\n";

class OneRowPerTest : public testing::OneFileTest {
 protected:
  OneRowPerTest() : OneFileTest(kMonthlyCsv, "losses") {}
};

TEST_F(OneRowPerTest, AnExtremeInOnePeriodIsTheExtremeRowWhereEachPeriodHasOne) {
  ExpectHeadlinesHold({
      {"what is the highest number of wounds in a single month?", "90"},
      {"what was the lowest disease in a single month?", "2"},
      // No day holds two rows either.
      {"what is the highest number of wounds in a single day?", "90"},
  });
}

TEST_F(OneRowPerTest, DeclinesWherePeriodsHoldSeveralRows) {
  // Each year holds four rows: the largest row is no year's figure.
  const Card card = Ask("what is the highest number of wounds in a single year?");
  EXPECT_EQ(card.status, "unanswerable") << card.headline;
  EXPECT_NE(card.supporting.find("The table holds more than one row for some years (4"),
            std::string::npos)
      << card.supporting;
}

}  // namespace
}  // namespace ks::answer
