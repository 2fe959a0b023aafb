// The gap between the largest and the smallest figure of the rows kept, asked through the whole
// road of a question with no language model: "the difference between the highest and lowest
// wind" is the largest wind less the smallest, under the question's conditions; an extreme that
// is said of another word than the figure, or a figure two columns could be, is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kDailyWeatherCsv[] =
    "date,precipitation,temp_max,temp_min,wind,weather\n"
    "2012-01-01,0.0,12.8,5.0,4.7,drizzle\n"
    "2012-01-02,10.9,10.6,2.8,4.5,rain\n"
    "2012-06-03,0.8,21.7,7.2,2.3,rain\n"
    "2013-07-04,20.3,30.6,15.2,4.7,sun\n"
    "2013-12-05,1.3,8.9,-2.8,6.1,snow\n";

constexpr char kRankedClubsCsv[] =
    "Rank,Club,Points\n"
    "1,Ash Rovers,40\n"
    "2,Elm United,31\n"
    "3,Oak Town,12\n";

// A price is never added up: "the lowest price" reads as the smallest single one on its own.
constexpr char kPricesCsv[] =
    "date,price\n"
    "Jan 1 2000,14.00\n"
    "Feb 1 2000,25.50\n"
    "Mar 1 2000,10.50\n"
    "Apr 1 2000,20.00\n";

class GapOfExtremesTest : public testing::LoadedFilesTest {
 protected:
  GapOfExtremesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(GapOfExtremesTest, SetsTheLargestFigureAgainstTheSmallest) {
  ExpectHeadlinesHold(
      user_,
      {
          {kDailyWeatherCsv, "what is the difference between the highest and lowest wind?",
           "was 3.80 more"},
          {kDailyWeatherCsv, "what is the difference between the highest wind and the lowest wind?",
           "was 3.80 more"},
          {kDailyWeatherCsv,
           "what is the difference between the highest and lowest temp_max in 2012?",
           "was 11.10 more"},
          {kDailyWeatherCsv,
           "what is the difference between the highest and lowest precipitation on rainy days?",
           "was 10.10 more"},
          {kPricesCsv, "difference between the highest and lowest price",
           "15 more than Smallest price"},
          {kPricesCsv, "what is the difference between the highest price and the lowest price?",
           "15 more than Smallest price"},
          // Two columns hold a temperature: neither is surely the one asked.
          {kDailyWeatherCsv,
           "what is the difference between the highest and the lowest temperature?", ""},
          // The extremes are of the rank, not of the points.
          {kRankedClubsCsv,
           "what is the difference between the highest ranked and the lowest ranked club's points?",
           ""},
      });
}

}  // namespace
}  // namespace ks::answer
