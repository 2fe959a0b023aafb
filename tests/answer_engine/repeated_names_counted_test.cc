// Counts of things a table names its rows by, asked through the whole road of a question with
// no language model. Where a name stands on several of the rows counted, the rows and the
// different names give two counts and the question is declined unless it says "different",
// whether it was read as the rows or as the names; a
// column of doers whose cells call themselves by the counted noun ("Team Lotus" of an
// entrant) counts its different cells, not the rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Visits by city and year: Paris stands on two rows.
constexpr char kVisitsCsv[] =
    "city,country,year,visitors\n"
    "Paris,France,2019,1200\n"
    "Lyon,France,2019,300\n"
    "Paris,France,2020,800\n"
    "Rome,Italy,2019,900\n"
    "Milan,Italy,2020,400\n";

// An athlete's results: the World Championships come back in 2005 and 2009.
constexpr char kResultsCsv[] =
    "Year,Competition,Venue,Position\n"
    "2002,Junior Championships,Bridgetown,1st\n"
    "2004,Pan American Games,Santo Domingo,4th\n"
    "2005,World Championships,Helsinki,8th\n"
    "2008,Olympic Games,Beijing,15th\n"
    "2009,World Championships,Berlin,3rd\n"
    "2011,Pan American Games,Guadalajara,6th\n";

// Drivers' entries: the entrants, some called "... Team", enter two drivers each.
constexpr char kEntriesCsv[] =
    "Entrant,Constructor,Driver\n"
    "Team Lotus,Lotus,Jim Clark\n"
    "Team Lotus,Lotus,Trevor Taylor\n"
    "UDT Laystall Racing Team,Lotus,Innes Ireland\n"
    "UDT Laystall Racing Team,Lotus,Masten Gregory\n"
    "Cooper Car Company,Cooper,Bruce McLaren\n"
    "Ecurie Galloise,Cooper,Jackie Lewis\n";

// Vehicles whose type calls each a vehicle: the rows are the vehicles.
constexpr char kVehiclesCsv[] =
    "Model,Origin,Type\n"
    "LARC-V,United States,Amphibious Support Vehicle\n"
    "Aquatrack,United Kingdom,Amphibious Support Vehicle\n"
    "HMMWV,United States,Light Utility Vehicle\n"
    "Land Rover,United Kingdom,Light Utility Vehicle\n"
    "M35,United States,Cargo Truck\n";

class RepeatedNamesCountedTest : public testing::LoadedFilesTest {
 protected:
  RepeatedNamesCountedTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

// Each file is named for its rows, so the counted noun names them and their column alike.
TEST_F(RepeatedNamesCountedTest, RowsAndDifferentNamesMustAgree) {
  const int64_t cities = AddCsv(kVisitsCsv, "cities.csv", "cities");
  const int64_t competitions = AddCsv(kResultsCsv, "competitions.csv", "competitions");
  const struct {
    int64_t source;
    std::string question;
    std::string says;  // words of the headline; "declined" where no card answers
  } cases[] = {
      {cities, "how many cities are there?", "declined"},
      {cities, "how many cities had more than 500 visitors?", "declined"},
      {cities, "how many different cities are there?", "was 4."},
      {cities, "how many cities had more than 1000 visitors?", "was 1."},
      {cities, "how many countries are there?", "was 2."},
      {competitions, "how many competitions are there?", "declined"},
      {competitions, "how many competitions were there in 2008?", "was 1."},
      {competitions, "how many distinct competitions are there?", "was 4."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string headline = AskedHeadline(c.question, c.source, user_);
    EXPECT_NE(headline.find(c.says), std::string::npos) << headline;
  }
}

// A file named for no noun: the counted noun names the column alone, read as its different
// names, which over rows kept by year are held against the rows as well.
TEST_F(RepeatedNamesCountedTest, DifferentNamesOverTimeMustAgreeWithTheRows) {
  const int64_t results = AddCsv(kResultsCsv, "results.csv", "results");
  const struct {
    std::string question;
    std::string says;  // words of the headline; "declined" where no card answers
  } cases[] = {
      {"what is the total number of competitions from 2002-2011?", "declined"},
      {"how many competitions were there?", "declined"},
      {"how many different competitions were there from 2002-2011?", "was 4."},
      {"what is the total number of competitions from 2002-2008?", "was 4."},
      {"what is the total number of venues?", "was 6."},
  };
  // Numbered locomotives: the builder of each is no locomotive, counted once however often.
  const int64_t locomotives = AddCsv(
      "Number,Builder,Entered service\n"
      "439,Addington,1909\n"
      "440,Addington,1909\n"
      "441,Hillside,1910\n",
      "fleet.csv", "fleet");
  EXPECT_NE(AskedHeadline("how many builders are there?", locomotives, user_).find("was 2."),
            std::string::npos);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string headline = AskedHeadline(c.question, results, user_);
    EXPECT_NE(headline.find(c.says), std::string::npos) << headline;
  }
}

TEST_F(RepeatedNamesCountedTest, DoersCalledByTheNounCountOnce) {
  ExpectHeadlinesHold(user_,
                      {
                          {kEntriesCsv, "how many teams are there?", "4"},
                          {kEntriesCsv, "what is the total number of teams?", "4"},
                          {kEntriesCsv, "how many drivers are there?", "6"},
                          {kVehiclesCsv, "how many vehicles are there?", "5"},
                          {kVehiclesCsv, "how many vehicles come from the united states?", "3"},
                      });
}

}  // namespace
}  // namespace ks::answer
