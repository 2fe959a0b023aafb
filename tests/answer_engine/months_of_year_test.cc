// "Which month" asked through the whole road of a question with no language model: over dates
// of one year the months are months of the year and the card names one ("August"); over dates of
// several years the month is one of one year ("Jul 2011") unless the question places it within
// the year ("which month of the year"), which takes the like months of every year together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kOneYearCsv[] =
    "date,temperature\n"
    "2010-01-15,3.5\n"
    "2010-04-15,9.0\n"
    "2010-07-15,17.0\n"
    "2010-08-15,18.4\n"
    "2010-08-16,18.0\n"
    "2010-10-15,11.0\n";

// July 2011 alone is the warmest month of one year, but August is warmer over both years.
constexpr char kTwoYearsCsv[] =
    "date,temperature\n"
    "2010-07-15,10\n"
    "2010-08-15,20\n"
    "2011-07-15,25\n"
    "2011-08-15,20\n"
    "2011-10-15,12\n";

class MonthsOfYearTest : public testing::LoadedFilesTest {
 protected:
  MonthsOfYearTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(MonthsOfYearTest, NamesTheMonthOfTheYearWhereTheQuestionMeansIt) {
  ExpectHeadlinesHold(
      user_,
      {
          {kOneYearCsv, "which month had the highest average temperature?", "August"},
          {kOneYearCsv, "which month was the coldest?", "January"},
          {kTwoYearsCsv, "which month had the highest average temperature?", "Jul 2011"},
          {kTwoYearsCsv, "which month of the year had the highest average temperature?", "August"},
          {kTwoYearsCsv, "in which month does it have the highest average temperature?", "August"},
      });
}

// Games of two seasons: November has three over both years and December two, though December
// 2011 alone has more than November 2011; October, outside the two offered, has the most.
constexpr char kGamesCsv[] =
    "date,opponent,attendance\n"
    "2010-10-03,Hawks,100\n"
    "2010-10-10,Lions,100\n"
    "2010-10-17,Bears,100\n"
    "2010-10-24,Rams,100\n"
    "2010-11-07,Jets,100\n"
    "2010-11-14,Colts,100\n"
    "2011-11-06,Hawks,100\n"
    "2011-12-04,Lions,100\n"
    "2011-12-11,Bears,100\n";

TEST_F(MonthsOfYearTest, SetsTwoMonthsOfferedAgainstEachOtherOverEveryYear) {
  ExpectHeadlinesHold(
      user_, {
                 {kGamesCsv, "were there more games in november or december?", "November"},
                 {kGamesCsv, "which month had more games, december or november?", "November"},
                 // The fewer may have no games at all, and no row to name.
                 {kGamesCsv, "were there fewer games in november or december?", ""},
             });
  const testing::AskedOverCsv asked =
      AnsweredOverCsv(user_, kGamesCsv, "were there more games in november or december?");
  ASSERT_TRUE(asked.card.has_value()) << asked.said;
  ASSERT_EQ(asked.card->rows.size(), 1u) << asked.card->headline;
  EXPECT_EQ(testing::FirstCellText(*asked.card), "11");
  EXPECT_EQ(asked.card->rows.at(0).back(), 3);
}

TEST_F(MonthsOfYearTest, KeepsEachMonthAsItsNumberShownByName) {
  const testing::AskedOverCsv asked =
      AnsweredOverCsv(user_, kTwoYearsCsv, "average temperature by month of the year");
  ASSERT_TRUE(asked.card.has_value()) << asked.said;
  const Card& card = *asked.card;
  // The months run January to December, not in the order of their figures nor as text.
  ASSERT_EQ(card.rows.size(), 3u) << card.headline;
  EXPECT_EQ(testing::FirstCellText(card), "7");
  EXPECT_EQ(card.rows.at(1).at(0), 8);
  EXPECT_EQ(card.rows.at(2).at(0), 10);
}

}  // namespace
}  // namespace ks::answer
