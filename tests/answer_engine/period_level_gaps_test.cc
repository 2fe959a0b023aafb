// The gap in a level (people employed, a price) between two periods of one kind, asked through
// the whole road of a question with no language model: each period's figure is its one row's
// cell, answered only where the file holds one row in each of the two periods.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// One row a month: employment in thousands.
constexpr char kMonthlyCsv[] =
    "month,nonfarm,construction\n"
    "2014-11-01,140000,6300\n"
    "2014-12-01,140500,6350\n"
    "2015-11-01,142800,6500\n"
    "2015-12-01,143093,6550\n";

// Two regions a month in December 2014 only.
constexpr char kTwoRowsOnceCsv[] =
    "month,nonfarm\n"
    "2014-12-01,70000\n"
    "2014-12-01,70500\n"
    "2015-12-01,143093\n";

class PeriodLevelGapsTest : public testing::LoadedFilesTest {
 protected:
  PeriodLevelGapsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(PeriodLevelGapsTest, AnswersTheGapOfOneRowInEachPeriod) {
  ExpectHeadlinesHold(
      user_,
      {
          {kMonthlyCsv, "how much higher was nonfarm in december 2015 than in december 2014?",
           "2,593 more"},
          {kMonthlyCsv,
           "what is the difference in construction between november 2015 and november 2014?",
           "200 more"},
          {kMonthlyCsv, "how much lower was construction in november 2014 than in december 2015?",
           "250 less"},
          // A year holds two months: neither their sum nor one month is the year's level.
          {kMonthlyCsv, "how much higher was nonfarm in 2015 than in 2014?", ""},
          // The earlier month holds two rows, whose sum is no level of the month.
          {kTwoRowsOnceCsv, "how much higher was nonfarm in december 2015 than in december 2014?",
           ""},
      });
}

}  // namespace
}  // namespace ks::answer
