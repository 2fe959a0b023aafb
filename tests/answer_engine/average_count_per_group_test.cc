// "The average number of races per year" over rows dated by a column of year numbers: the rows
// divided by the different years, one figure. Where a row has no year it would be counted and
// stand in none, and where a condition keeps some rows the years of none would be left out, so
// the question declines.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Six races over three years: two a year on average.
constexpr char kRacesByYearCsv[] =
    "Year,Winner,Event\n"
    "2001,Ann Bell,Sprint\n"
    "2001,Bo Carr,Relay\n"
    "2002,Cy Dunn,Sprint\n"
    "2003,Di Eve,Sprint\n"
    "2003,Ed Fox,Relay\n"
    "2003,Flo Gale,Hurdles\n";

class AverageCountPerGroupTest : public testing::OneFileTest {
 protected:
  AverageCountPerGroupTest() : OneFileTest(kRacesByYearCsv, "races") {}
};

TEST_F(AverageCountPerGroupTest, RowsCountedAreAveragedOverTheYears) {
  ExpectHeadlinesHold({
      {"what was the average number of races per year?", "2"},
      {"what is the average number of races for each year?", "2"},
  });
}

// Relays were run in two of the three years: one a year over the years they were run, but two
// in three over all the years, so a count kept to some rows is not averaged.
TEST_F(AverageCountPerGroupTest, RowsKeptByAConditionDecline) {
  ExpectDeclined("what was the average number of relay races per year?");
}

// Races named, the Spring Cup run every year: the rows averaged are the races run, whatever
// names come back.
constexpr char kNamedRacesCsv[] =
    "Year,Race,Winner\n"
    "2001,Spring Cup,Ann Vale\n"
    "2001,Summer Cup,Bea Moss\n"
    "2002,Spring Cup,Cal Reed\n"
    "2002,Summer Cup,Ann Vale\n"
    "2002,Autumn Cup,Bea Moss\n"
    "2003,Spring Cup,Ann Vale\n";

class AverageCountNamedTest : public testing::OneFileTest {
 protected:
  AverageCountNamedTest() : OneFileTest(kNamedRacesCsv, "races") {}
};

TEST_F(AverageCountNamedTest, NamesComingBackDoNotDoubtTheAverage) {
  ExpectHeadlinesHold({{"what is the average number of races per year?", "2"}});
}

// The same races with one whose year is not known.
constexpr char kRacesOneUndatedCsv[] =
    "Year,Winner,Event\n"
    "2001,Ann Bell,Sprint\n"
    "2001,Bo Carr,Relay\n"
    "2002,Cy Dunn,Sprint\n"
    ",Di Eve,Sprint\n";

class AverageCountUndatedTest : public testing::OneFileTest {
 protected:
  AverageCountUndatedTest() : OneFileTest(kRacesOneUndatedCsv, "races") {}
};

TEST_F(AverageCountUndatedTest, RowWithoutAYearDeclines) {
  ExpectDeclined("what was the average number of races per year?");
}

}  // namespace
}  // namespace ks::answer
