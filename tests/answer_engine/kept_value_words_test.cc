// Words said of a kept value that only place the rows in it: "been a part of the Kolmonen
// division" over a club's seasons, "times an Engelmann Spruce was used" over a list of trees.
// Beside words that keep nothing, or over a column named for the word, the question still
// declines.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// A club's seasons: three in the Kolmonen, two in the Kakkonen, one in the Ykkönen.
constexpr char kClubDivisionsCsv[] =
    "Season,Level,Division,Position\n"
    "1999,Tier 2,Ykkönen (First Division),9th\n"
    "2000,Tier 3,Kakkonen (Second Division),2nd\n"
    "2001,Tier 4,Kolmonen (Third Division),1st\n"
    "2002,Tier 3,Kakkonen (Second Division),5th\n"
    "2003,Tier 4,Kolmonen (Third Division),3rd\n"
    "2004,Tier 4,Kolmonen (Third Division),4th\n";

class PartOfKeptValueTest : public testing::OneFileTest {
 protected:
  PartOfKeptValueTest() : OneFileTest(kClubDivisionsCsv, "club_seasons") {}
};

TEST_F(PartOfKeptValueTest, BeingPartOfAValueKeepsItsRows) {
  ExpectHeadlinesHold({
      {"what is the total number of times this team has been a part of the kolmonen division?",
       "3"},
      {"how many seasons was the team part of the kakkonen?", "2"},
      {"how many seasons were they part of the ykkönen?", "1"},
  });
}

TEST_F(PartOfKeptValueTest, PartOfWordsNoValueKeepsDeclines) {
  ExpectDeclined("how many times has this team been a part of the premier division?");
}

// Trees put up each year: Engelmann Spruce three times, Blue Spruce twice.
constexpr char kTreesPutUpCsv[] =
    "Year,Species,Height,State\n"
    "2013,Engelmann Spruce,88 feet,Washington\n"
    "2012,Engelmann Spruce,73 feet,Colorado\n"
    "2011,Sierra White Fir,63 feet,California\n"
    "2010,Engelmann Spruce,67 feet,Wyoming\n"
    "2009,Blue Spruce,85 feet,Arizona\n"
    "2008,Blue Spruce,70 feet,Utah\n";

class UsedOfKeptValueTest : public testing::OneFileTest {
 protected:
  UsedOfKeptValueTest() : OneFileTest(kTreesPutUpCsv, "trees") {}
};

TEST_F(UsedOfKeptValueTest, EachRowOfTheValueIsOneUse) {
  ExpectHeadlinesHold({
      {"what is the total number of times that an engelmann spruce was used?", "3"},
      {"how many times was a blue spruce used?", "2"},
      {"how many times has the sierra white fir been used?", "1"},
  });
}

// A column named for the use tells the rows apart: "used" stays the condition on it.
constexpr char kSparePartsUsedCsv[] =
    "Part,Supplier,Used\n"
    "Gear,Acme,yes\n"
    "Gear,Bolt Co,no\n"
    "Spring,Acme,yes\n";

class UsedColumnTest : public testing::OneFileTest {
 protected:
  UsedColumnTest() : OneFileTest(kSparePartsUsedCsv, "parts") {}
};

TEST_F(UsedColumnTest, UsedOverAColumnNamedForItKeepsItsCondition) {
  ExpectHeadlinesHold({{"how many times was a gear used?", "was 1."}});
}

}  // namespace
}  // namespace ks::answer
