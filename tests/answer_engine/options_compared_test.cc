// Two options of one column set against each other, asked through the whole road of a question
// with no language model: the one figure of a table whose options each keep one row, a total, a
// count or an average over the many rows each option keeps, and declines where the table does
// not make plain which figure or which rows are meant.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// One row a state, one figure beside an id.
constexpr char kRatesCsv[] =
    "id,rate,state\n"
    "1,0.187,AL\n"
    "6,0.151,CA\n"
    "12,0.167,FL\n"
    "36,0.141,NY\n"
    "48,0.186,TX\n";

// Two figures of one row a state: "higher" names neither.
constexpr char kTwoFiguresCsv[] =
    "state,rate,income\n"
    "AL,0.187,41000\n"
    "CA,0.151,61000\n"
    "NY,0.141,58000\n";

// A state on two rows: its cell is not one figure.
constexpr char kRepeatedCsv[] =
    "id,rate,state\n"
    "1,0.187,AL\n"
    "6,0.151,CA\n"
    "7,0.191,CA\n"
    "36,0.141,NY\n";

// A daily log: October has more days of rain, November the wettest single day.
constexpr char kDailyRainCsv[] =
    "Date,Precipitation (mm),High (C)\n"
    "2014-10-01,5.0,15.1\n"
    "2014-10-02,6.0,14.0\n"
    "2014-10-03,7.5,13.2\n"
    "2014-11-01,12.0,9.0\n"
    "2014-11-02,0.0,8.1\n"
    "2014-11-03,0.0,7.7\n"
    "2014-12-01,1.0,5.0\n";

// A monthly average of daily rain: added up it is no month's rain.
constexpr char kAverageRainCsv[] =
    "Date,Average precipitation\n"
    "2014-10-01,5.0\n"
    "2014-10-15,6.0\n"
    "2014-11-01,12.0\n";

// Candidates of two parties: REP raised more in all, DEM has the one largest sum.
constexpr char kCandidatesCsv[] =
    "Candidate_Name,Party_Affiliation,Total_Receipts\n"
    "\"SMITH, JESSE\",DEM,9000\n"
    "\"TOBIN, ANDY\",REP,5000\n"
    "\"WADE, KEVIN\",REP,6000\n"
    "\"LEE, ANN\",DEM,500\n"
    "\"RUIZ, ANA\",IND,100\n";

// Flights: SEA has more departures, PDX more arrivals.
constexpr char kFlightsCsv[] =
    "date,delay,origin,destination\n"
    "2001/01/01 07:00,3,SEA,PDX\n"
    "2001/01/01 08:00,-2,SEA,PDX\n"
    "2001/01/01 09:00,10,SEA,LAX\n"
    "2001/01/01 10:00,0,PDX,LAX\n"
    "2001/01/01 11:00,5,LAX,PDX\n"
    "2001/01/01 12:00,1,LAX,SEA\n";

// People by year, age group and sex: a year's people are its rows added up.
constexpr char kPeopleCsv[] =
    "year,age,sex,people\n"
    "1950,0,1,100\n"
    "1950,0,2,90\n"
    "1950,5,1,80\n"
    "1950,5,2,70\n"
    "2000,0,1,130\n"
    "2000,0,2,120\n"
    "2000,5,1,60\n"
    "2000,5,2,50\n";

// A stock read every month: added up over a year's months it is no figure of the year.
constexpr char kMonthlyStockCsv[] =
    "year,month,people\n"
    "1950,1,100\n"
    "1950,2,110\n"
    "2000,1,130\n"
    "2000,2,150\n";

// What a campaign raises is its receipts, not what it spends.
constexpr char kReceiptsCsv[] =
    "Candidate,Party,Total Receipts,Total Disbursements,Total Individual Contributions\n"
    "\"Wade, Kevin L\",REP,31800,2000,30000\n"
    "\"Headrick, Mary\",DEM,7615.03,9000,7000\n"
    "\"Lee, Ann\",DEM,100,50,100\n";

class OptionsComparedTest : public testing::LoadedFilesTest {
 protected:
  OptionsComparedTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(OptionsComparedTest, OneFigureOfOneRowEach) {
  ExpectHeadlinesHold(user_, {
                                 {kRatesCsv, "which is higher, CA or NY?", "CA"},
                                 {kRatesCsv, "which is lower, CA or NY?", "NY"},
                                 {kRatesCsv, "which is higher, NY or TX?", "TX"},
                                 {kTwoFiguresCsv, "which is higher, CA or NY?", ""},
                                 {kRepeatedCsv, "which is higher, CA or NY?", ""},
                             });
}

TEST_F(OptionsComparedTest, TwoMonthsOnTheFigureAComparativeNames) {
  ExpectHeadlinesHold(
      user_, {
                 {kDailyRainCsv, "was october or november wetter?", "October"},
                 {kDailyRainCsv, "which was wetter, november or december?", "November"},
                 // The drier of two may have no rows to name.
                 {kDailyRainCsv, "was october or november drier?", ""},
                 {kAverageRainCsv, "was october or november wetter?", ""},
                 // Two months of one year are two periods of the date.
                 {kDailyRainCsv, "was october 2014 or november 2014 wetter?", "october 2014:"},
                 {kDailyRainCsv, "was october 2014 or november 2014 drier?", "november 2014:"},
             });
}

// A plural of another column said right after the two options names what they are ("DEM or REP
// candidates"), no grouping of its own.
TEST_F(OptionsComparedTest, NounAfterTwoOptionsSaysWhatTheyAre) {
  ExpectHeadlinesHold(
      user_,
      {
          {kCandidatesCsv, "did DEM or REP candidates have more total receipts?", "REP"},
          {kCandidatesCsv, "did DEM or REP have more total receipts?", "REP"},
          {kCandidatesCsv, "which DEM or REP candidate had the most total receipts?", "SMITH"},
      });
}

// "Departures" leave from a place and "arrivals" go to it: the journeys' noun says which side the
// two places are on, and the journeys are counted.
TEST_F(OptionsComparedTest, JourneysOfTwoPlacesCountedOnTheSideTheNounSays) {
  ExpectHeadlinesHold(user_,
                      {
                          {kFlightsCsv, "which had more departures, SEA or PDX?", "SEA"},
                          {kFlightsCsv, "which had more arrivals, SEA or PDX?", "PDX"},
                          {kFlightsCsv, "did SEA or PDX have fewer departures?", "PDX"},
                          // Nothing says which side the places are on.
                          {kFlightsCsv, "which had the higher average delay, SEA or PDX?", ""},
                      });
}

TEST_F(OptionsComparedTest, GapOfTwoYearsOverRowsThatSplitAYear) {
  ExpectHeadlinesHold(
      user_,
      {
          {kPeopleCsv, "how many more people aged 0 were there in 2000 than in 1950?", "60 more"},
          {kPeopleCsv, "how many fewer people aged 5 were there in 2000 than in 1950?", "40 less"},
          {kMonthlyStockCsv, "how many more people were there in 2000 than in 1950?", ""},
      });
}

TEST_F(OptionsComparedTest, GapOfWhatTwoRaised) {
  ExpectHeadlinesHold(
      user_,
      {
          {kReceiptsCsv, "how much more did Wade, Kevin L raise than Headrick, Mary?",
           "24184.97 more"},
          {kReceiptsCsv, "how much less did Headrick, Mary raise than Wade, Kevin L?", "24184.97"},
      });
}

// The side named after "which" is the one whose two values close the question; a longer list
// or the values joined otherwise leave the side unsaid.
TEST_F(OptionsComparedTest, SideNamedAfterWhichHoldsTheTwoOffered) {
  ExpectHeadlinesHold(
      user_,
      {
          {kFlightsCsv, "which origin had the higher average delay, SEA or PDX?", "SEA"},
          {kFlightsCsv, "which destination had the higher average delay, SEA or PDX?", "PDX"},
          {kFlightsCsv, "which origin had the higher average delay, SEA, PDX or LAX?", ""},
          {kFlightsCsv, "which origin had the higher average delay, SEA or PDX or LAX?", ""},
      });
}

}  // namespace
}  // namespace ks::answer
