// Questions whose confident card would answer another thing than asked, through the whole road
// of a question with no language model: a bare "<rows> from <value>" lists the rows rather than
// count them; a count of things the table does not hold, of the kinds of a thing for the things,
// or a total of a figure said only as a participle of the rows declines, as does a ranking where
// a yes or no was asked. The plain forms beside each stay answered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kGuardCarsCsv[] =
    "Name,Cylinders,Horsepower,Origin\n"
    "chevrolet impala,8,150,USA\n"
    "datsun 510,4,88,Japan\n"
    "toyota corolla,4,75,Japan\n"
    "ford pinto,4,86,USA\n"
    "honda civic,4,67,Japan\n";

// Birds seen per county, by a group of species: no column names a species.
constexpr char kGuardSightingsCsv[] =
    "species_group,county,birds\n"
    "raptor,Ash,3\n"
    "raptor,Elm,4\n"
    "songbird,Ash,10\n"
    "wader,Oak,2\n"
    "songbird,Oak,6\n";

constexpr char kGuardFlightsCsv[] =
    "delay,distance,origin,destination\n"
    "12,700,ORD,LAX\n"
    "-3,700,ORD,LAX\n"
    "40,300,ORD,DTW\n"
    "0,900,SFO,ORD\n"
    "25,900,SFO,ORD\n";

// Two countries over three years each: summed, Ash's years outweigh Elm's one big year.
constexpr char kGuardCountryYearsCsv[] =
    "year,country,pop\n"
    "2000,Ash,60\n"
    "2005,Ash,60\n"
    "2010,Ash,60\n"
    "2000,Elm,20\n"
    "2005,Elm,20\n"
    "2010,Elm,100\n";

// Titles by author: three by H. C. Vale, two by Bo Lind.
constexpr char kGuardTitlesCsv[] =
    "Title,Author,Date\n"
    "Black Gang,H. C. Vale,1920\n"
    "Third Round,H. C. Vale,1922\n"
    "Final Count,H. C. Vale,1924\n"
    "Female Cat,Bo Lind,1928\n"
    "Return Game,Bo Lind,1930\n";

struct GuardCase {
  std::string question;
  // Words the headline must hold; "declined" where the question must decline.
  std::string says;
};

void ExpectGuardCases(const std::vector<GuardCase>& cases,
                      const std::function<std::string(const std::string&)>& headline) {
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string said = headline(c.question);
    if (c.says == "declined") {
      EXPECT_EQ(said, "declined");
    } else {
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
  }
}

class GuardedCarsTest : public testing::OneFileTest {
 protected:
  GuardedCarsTest() : OneFileTest(kGuardCarsCsv, "cars") {}
};

TEST_F(GuardedCarsTest, ListsBareRowPhrasesAndCountsWhatIsCounted) {
  ExpectGuardCases(
      {
          {"cars from japan", "3 rows"},
          {"the cars from Japan", "3 rows"},
          {"cars with 8 cylinders", "chevrolet impala"},
          // Counted by their words, the same rows stay counted.
          {"number of cars from japan", "3"},
          {"how many cars are from japan?", "3"},
          {"how many cars are there?", "5"},
          {"how many rows are there?", "5"},
          {"how many records are there?", "5"},
      },
      [&](const std::string& question) { return Headline(question); });
}

class GuardedSightingsTest : public testing::OneFileTest {
 protected:
  GuardedSightingsTest() : OneFileTest(kGuardSightingsCsv, "sightings") {}
};

TEST_F(GuardedSightingsTest, CountsKindsOnlyWhenTheKindIsSaid) {
  ExpectGuardCases(
      {
          {"how many species are there?", "declined"},
          {"how many species groups are there?", "3"},
          {"how many different species groups?", "3"},
          {"how many counties are there?", "3"},
      },
      [&](const std::string& question) { return Headline(question); });
}

class GuardedFlightsTest : public testing::OneFileTest {
 protected:
  GuardedFlightsTest() : OneFileTest(kGuardFlightsCsv, "flights") {}
};

TEST_F(GuardedFlightsTest, AddsUpAFigureOnlyWhenItIsNamed) {
  ExpectGuardCases(
      {
          {"delayed flights from ORD", "declined"},
          {"total delay of flights from ORD", "49"},
          {"what is the total delay of the flights?", "74"},
      },
      [&](const std::string& question) { return Headline(question); });
}

class GuardedCountryYearsTest : public testing::OneFileTest {
 protected:
  GuardedCountryYearsTest() : OneFileTest(kGuardCountryYearsCsv, "countries") {}
};

TEST_F(GuardedCountryYearsTest, RanksRepeatedGroupsBySumOnlyWhenATotalIsAsked) {
  ExpectGuardCases(
      {
          // The highest single figure was asked, not the highest sum over years.
          {"which country has the highest pop?", "declined"},
          {"which country had the largest pop?", "declined"},
          {"which country has the highest total pop?", "Ash"},
          // A year keeps one row of each country.
          {"which country had the highest pop in 2010?", "Elm"},
      },
      [&](const std::string& question) { return Headline(question); });
}

class GuardedTitlesTest : public testing::OneFileTest {
 protected:
  GuardedTitlesTest() : OneFileTest(kGuardTitlesCsv, "books") {}
};

TEST_F(GuardedTitlesTest, NamesARowOnlyWhereOneOfTwoIsAskedFor) {
  ExpectGuardCases(
      {
          // A yes or no is asked: a ranking would name the author with more titles instead.
          {"did Bo Lind write more titles than h.c. vale?", "declined"},
          {"who wrote more titles, h.c. vale or Bo Lind?", "H. C. Vale"},
          {"did h.c. vale or Bo Lind write more titles?", "H. C. Vale"},
      },
      [&](const std::string& question) { return Headline(question); });
}

}  // namespace
}  // namespace ks::answer
