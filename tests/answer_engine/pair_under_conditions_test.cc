// Two named values set against each other on a figure while other conditions hold ("did
// Manchuria yield more at Waseca or Morris in 1931", "was China's fertility higher in 1970 or
// 1990", "life expectancy in China vs Peru in 1990"), asked through the whole road of a question
// with no language model: each value's figure is its one row's cell under those conditions, and the
// answer stands only where the file holds each value on exactly one such row.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// One row per variety, site and year.
constexpr char kTrialsCsv[] =
    "variety,site,year,yield\n"
    "Manchuria,Waseca,1931,48.9\n"
    "Manchuria,Morris,1931,27.4\n"
    "Manchuria,Waseca,1932,29.3\n"
    "Manchuria,Morris,1932,41.1\n"
    "Trebi,Waseca,1931,63.8\n"
    "Trebi,Morris,1931,43.8\n"
    "Trebi,Waseca,1932,50.2\n"
    "Trebi,Morris,1932,36.6\n";

// One row per country and year; Chile's 1990 stands twice, once revised.
constexpr char kCountriesCsv[] =
    "country,year,fertility,population\n"
    "China,1970,6.09,818315000\n"
    "China,1990,2.51,1135185000\n"
    "Chile,1970,3.63,9504000\n"
    "Chile,1990,2.55,13128000\n"
    "Chile,1990,2.59,13179000\n"
    "Peru,1970,6.56,13193000\n"
    "Peru,1990,3.70,21753000\n";

constexpr char kLevelsCsv[] =
    "country,year,life expectancy\n"
    "China,1970,63.1\n"
    "China,1990,69.5\n"
    "Peru,1970,53.9\n"
    "Peru,1990,65.9\n";

// Cars of two origins: each origin holds several cars, each car one row.
constexpr char kCarsCsv[] =
    "name,origin,horsepower\n"
    "civic,Japan,67\n"
    "corolla,Japan,75\n"
    "impala,USA,165\n"
    "mustang,USA,140\n"
    "pinto,USA,86\n";

class PairUnderConditionsTest : public testing::LoadedFilesTest {
 protected:
  PairUnderConditionsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(PairUnderConditionsTest, TwoValuesOfAColumnUnderOtherConditions) {
  ExpectFirstCells(
      user_,
      {
          {kTrialsCsv, "did Manchuria yield more at Waseca or Morris in 1931?", "Waseca"},
          {kTrialsCsv, "in 1932, was the yield of Manchuria higher at Waseca or Morris?", "Morris"},
          {kTrialsCsv, "which site had the lower yield for Trebi in 1932, Waseca or Morris?",
           "Morris"},
          // Without the year each site holds two rows of Manchuria: no one cell to compare.
          {kTrialsCsv, "did Manchuria yield more at Waseca or Morris?", ""},
      });
  ExpectHeadlinesHold(
      user_,
      {
          {kTrialsCsv, "how much more did Trebi yield at Waseca than at Morris in 1931?", "20"},
      });
}

TEST_F(PairUnderConditionsTest, TwoYearsOfOneEntitysFigure) {
  ExpectFirstCells(
      user_, {
                 {kCountriesCsv, "was China's fertility higher in 1970 or 1990?", "1970"},
                 {kCountriesCsv, "was the fertility of Peru lower in 1970 or 1990?", "1990"},
                 {kCountriesCsv, "in which year was the population of China higher, 1970 or 1990?",
                  "1990"},
                 // Chile's 1990 stands on two rows.
                 {kCountriesCsv, "was Chile's fertility higher in 1970 or 1990?", ""},
             });
}

// A level set side by side is each value's average, never a sum of levels.
TEST_F(PairUnderConditionsTest, LevelsSetSideBySideAreAveraged) {
  ExpectHeadlinesHold(user_, {
                                 {kLevelsCsv, "life expectancy in China vs Peru in 1990",
                                  "average life expectancy"},
                             });
}

// A figure of each row set side by side, never added up over a value's rows where no total
// is said: summed over a country's years or an origin's cars it would mean nothing.
TEST_F(PairUnderConditionsTest, RowFiguresSetSideBySideKeepOneRowEach) {
  ExpectFirstCells(user_, {
                              {kCountriesCsv, "population of China vs Peru in 1990", "China"},
                              {kCountriesCsv, "compare the population of China and Peru", ""},
                              {kCarsCsv, "compare horsepower for USA and Japan", ""},
                              {kCarsCsv, "compare horsepower of civic and impala", "impala"},
                              {kCarsCsv, "compare total horsepower for USA and Japan", "USA"},
                          });
}

}  // namespace
}  // namespace ks::answer
