// Days said without their year over a loaded file's dates, asked through the whole road of a
// question with no language model: over dates of one season within one year the day keeps the
// rows of that month and day; over dates of two years, or days in figures that could be read
// either way round, the question is declined rather than answered on a guessed year or order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kOneSeasonCsv[] =
    "Date,Opponent,Score,Attendance\n"
    "2012-09-05,Hawks,21-14,30100\n"
    "2012-09-19,Bears,24-3,31050\n"
    "2012-10-03,Eagles,7-28,29900\n"
    "2012-10-10,Rams,14-13,30500\n"
    "2012-11-12,Jets,35-10,32000\n";

// The same days, the first two a year earlier: "October 3" could be either.
constexpr char kTwoSeasonsCsv[] =
    "Date,Opponent,Score,Attendance\n"
    "2011-10-03,Hawks,21-14,30100\n"
    "2011-11-12,Bears,24-3,31050\n"
    "2012-10-03,Eagles,7-28,29900\n"
    "2012-10-10,Rams,14-13,30500\n"
    "2012-11-12,Jets,35-10,32000\n";

class DaysOfOneYearTest : public testing::LoadedFilesTest {
 protected:
  DaysOfOneYearTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(DaysOfOneYearTest, KeepsTheDayOnlyWhereTheDatesHoldOneYear) {
  const std::vector<FirstCellCase> cases = {
      {kOneSeasonCsv, "what was the score on october 3?", "7-28"},
      {kOneSeasonCsv, "what was the attendance on 12 November?", "32000"},
      {kOneSeasonCsv, "who was the opponent on 9/19", "Bears"},
      // Both "10/3" and "3/10" name a day; the file said nothing of its order.
      {kOneSeasonCsv, "who was the opponent on 10/3", ""},
      {kTwoSeasonsCsv, "what was the score on october 3?", ""},
      {kTwoSeasonsCsv, "what was the attendance on 12 November?", ""},
  };
  ExpectFirstCells(user_, cases);
}

}  // namespace
}  // namespace ks::answer
