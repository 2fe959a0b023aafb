// A file named for one of its columns, asked through the whole road of a question with no
// language model: where the question sets the word against a value of that column ("the
// weather snow", "weather is rain") the word is the column and the value a condition on it,
// while the file's rows are still counted where the word names the file alone.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// One row to each day, the day's weather told in a word.
constexpr char kDaysWeatherCsv[] =
    "date,precipitation,temp_max,temp_min,wind,weather\n"
    "2012-01-01,0.0,12.8,5.0,4.7,drizzle\n"
    "2012-01-02,10.9,10.6,2.8,4.5,rain\n"
    "2012-01-03,0.8,11.7,7.2,2.3,rain\n"
    "2012-01-04,20.3,12.2,5.6,4.7,rain\n"
    "2012-01-05,1.3,8.9,2.8,6.1,rain\n"
    "2012-01-06,2.5,4.4,2.2,2.2,rain\n"
    "2012-01-07,0.0,7.2,2.8,2.3,sun\n"
    "2012-01-08,0.0,10.0,2.8,2.0,sun\n"
    "2012-01-09,4.3,9.4,5.0,3.4,snow\n"
    "2012-01-10,1.0,6.1,0.6,3.4,snow\n"
    "2012-01-11,0.0,6.1,-1.1,5.1,snow\n"
    "2012-01-12,0.0,6.1,-1.7,1.9,fog\n";

class DaysWeatherFileTest : public testing::OneFileTest {
 protected:
  DaysWeatherFileTest() : OneFileTest(kDaysWeatherCsv, "weather") {}
};

TEST_F(DaysWeatherFileTest, TheFileWordSetAgainstAValueIsTheColumn) {
  ExpectHeadlinesHold({
      {"how many days was the weather snow", "3"},
      {"# of days where weather is snow", "3"},
      {"how many days where weather = rain", "5"},
      {"how many days with weather rain?", "5"},
      {"how many days of snow weather", "3"},
      {"how many days had weather fog?", "1"},
  });
}

TEST_F(DaysWeatherFileTest, TheFileWordAloneStillNamesTheRows) {
  ExpectHeadlinesHold({
      {"how many weather records are there?", "12"},
      {"how many rows are in weather?", "12"},
      {"how many days are there?", "12"},
  });
}

}  // namespace
}  // namespace ks::answer
