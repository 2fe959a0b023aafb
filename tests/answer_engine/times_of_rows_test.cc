// "How many times" over a count of the rows that conditions read late keep ("take first place"
// keeps the rows at position 1st), asked through the whole road of a question with no language
// model: the rows kept are counted, and a kept value that a cell also holds among other words
// ("1st (dead heat)") is declined rather than matched exactly.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kQuestion[] =
    "how many times did johnny murtagh take first place at the royal ascot racecourse?";

// One jockey's season of races; he won at Royal Ascot once.
constexpr char kSeasonCsv[] =
    "Date,Racecourse,Distance,Race Status,Race,Position,Winning Distance (lengths),Jockey,Rating,"
    "Going,Odds,Prize Money\n"
    "\"April 10, 2004\",Kempton Park,8f,Listed,Snowdrop Fillies Stakes,2nd to Beneventa,-,Johnny "
    "Murtagh,114,Good to Soft,4/11F,\"£6,600\"\n"
    "\"April 24, 2004\",Sandown Park,8f,Group 2,Betfred Mile,3rd to Hurricane Alan,-,Johnny "
    "Murtagh,114,Good to Soft,5/2F,\"£11,000\"\n"
    "\"May 22, 2004\",Curragh,8f,Group 2,Ridgewood Pearl Stakes,1st,6,Johnny Murtagh,-,Good to "
    "Firm,11/10F,\"£56,760.56\"\n"
    "\"June 15, 2004\",Royal Ascot,8f,Group 1,Queen Anne Stakes,1st,1,Johnny Murtagh,114,Good to "
    "Firm,6/1,\"£55,000\"\n"
    "\"July 6, 2004\",Newmarket,8f,Group 1,Falmouth Stakes,1st,2½,Johnny Murtagh,114,Good to "
    "Firm,11/4,\"£116,000\"\n"
    "\"July 28, 2004\",Goodwood,8f,Group 1,Sussex Stakes,1st,nk,Johnny "
    "Murtagh,115,Good,3/1,\"£174,000\"\n"
    "\"September 11, 2004\",Leopardstown,8f,Group 1,Matron Stakes,1st,½,Johnny Murtagh,-,Good to "
    "Firm,8/13F,\"£119,014.08\"\n"
    "\"September 25, 2004\",Ascot,8f,Group 1,QEII Stakes,6th to Rakti,-,Johnny Murtagh,120,Good to "
    "Firm,5/2F,\"£3,750\"\n";

class TimesOfRowsTest : public testing::OneFileTest {
 protected:
  TimesOfRowsTest() : OneFileTest(kSeasonCsv, "sheet_1") {}
};

TEST_F(TimesOfRowsTest, CountsTheRowsKeptAsTheTimes) {
  const std::string headline = Headline(kQuestion);
  EXPECT_NE(headline, "declined");
  EXPECT_NE(headline.find(" 1."), std::string::npos) << headline;
}

TEST_F(TimesOfRowsTest, DeclinesARatio) {
  EXPECT_EQ(Headline("how many times more races did johnny murtagh win at goodwood than at ascot?"),
            "declined");
}

// The same season with a dead heat: "1st (dead heat)" may be a first place too.
constexpr char kDeadHeatCsv[] =
    "Date,Racecourse,Distance,Race Status,Race,Position,Winning Distance (lengths),Jockey,Rating,"
    "Going,Odds,Prize Money\n"
    "\"April 10, 2004\",Kempton Park,8f,Listed,Snowdrop Fillies Stakes,2nd to Beneventa,-,Johnny "
    "Murtagh,114,Good to Soft,4/11F,\"£6,600\"\n"
    "\"April 24, 2004\",Sandown Park,8f,Group 2,Betfred Mile,3rd to Hurricane Alan,-,Johnny "
    "Murtagh,114,Good to Soft,5/2F,\"£11,000\"\n"
    "\"May 22, 2004\",Curragh,8f,Group 2,Ridgewood Pearl Stakes,1st,6,Johnny Murtagh,-,Good to "
    "Firm,11/10F,\"£56,760.56\"\n"
    "\"June 15, 2004\",Royal Ascot,8f,Group 1,Queen Anne Stakes,1st,1,Johnny Murtagh,114,Good to "
    "Firm,6/1,\"£55,000\"\n"
    "\"July 6, 2004\",Newmarket,8f,Group 1,Falmouth Stakes,1st (dead heat),2½,Johnny "
    "Murtagh,114,Good to Firm,11/4,\"£116,000\"\n"
    "\"July 28, 2004\",Goodwood,8f,Group 1,Sussex Stakes,1st,nk,Johnny "
    "Murtagh,115,Good,3/1,\"£174,000\"\n"
    "\"September 11, 2004\",Leopardstown,8f,Group 1,Matron Stakes,1st,½,Johnny Murtagh,-,Good to "
    "Firm,8/13F,\"£119,014.08\"\n"
    "\"September 25, 2004\",Ascot,8f,Group 1,QEII Stakes,6th to Rakti,-,Johnny Murtagh,120,Good to "
    "Firm,5/2F,\"£3,750\"\n";

class TimesOfRowsDeadHeatTest : public testing::OneFileTest {
 protected:
  TimesOfRowsDeadHeatTest() : OneFileTest(kDeadHeatCsv, "sheet_2") {}
};

TEST_F(TimesOfRowsDeadHeatTest, DeclinesAValueACellHoldsAmongOtherWords) {
  EXPECT_EQ(Headline(kQuestion), "declined");
}

}  // namespace
}  // namespace ks::answer
