// The row at an extreme, answered by a text cell of it, asked through the whole road of a
// question with no language model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// A staff list whose names are personal: only an administrator reads them.
constexpr char kStaffNamesCsv[] =
    "Employee ID,Full Name,Department,Job Title,Hire Date,Salary,Office,Employment Status,Manager\n"
    "E1001,Carol Jackson,HR,HR Generalist,05 Oct 2017,60000,Remote,Terminated,Laura Garcia\n"
    "E1002,Mei Clark,Engineering,Senior Engineer,24 Sep 2013,149900,Austin,Active,Maria Patel\n"
    "E1003,Omar Diaz,Sales,Account Executive,14 Apr 2018,72000,Boston,Active,Laura Lee\n"
    "E1004,Lena Brandt,Finance,Financial Analyst,23 Jul 2022,55000,Austin,On Leave,\n"
    "E1005,Ravi Shah,Engineering,QA Analyst,19 Jul 2022,99000,Boston,Active,Maria Patel\n";

class ExtremeRowTextTest : public testing::LoadedFilesTest {
 protected:
  store::User user_ = AddUser("ann", "user");
  store::User admin_ = AddUser("ada", "admin");
};

// The reading offered before asking and the answer must agree, whoever asks.
TEST_F(ExtremeRowTextTest, WhoHasTheHighestFigureReadsAlikeForAnAdministrator) {
  const std::vector<HeadlineWordsCase> cases = {
      {kStaffNamesCsv, "who has the highest salary", "Mei Clark"},
      {kStaffNamesCsv, "who has the lowest salary?", "Lena Brandt"},
  };
  ExpectHeadlinesHold(admin_, cases);
  // Whoever may not see the names is told so rather than shown them.
  for (const HeadlineWordsCase& c : cases) {
    ExpectHeadlinesHold(user_, {{c.csv, c.question, ""}});
  }
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// One row per flight: United's delays add up to the most, Delta had the one longest.
constexpr char kFlightsCsv[] =
    "flight_id,carrier,origin,dep_delay\n"
    "F1,Delta,JFK,120\n"
    "F2,United,EWR,95\n"
    "F3,United,ORD,90\n"
    "F4,American,DFW,4\n"
    "F5,Delta,ATL,12\n";

// The carrier asked for is that of the one flight at the extreme, not of the largest total.
TEST_F(ExtremeRowTextTest, WhichValueHadTheLongestIsOfTheOneRowAtTheExtreme) {
  const std::vector<HeadlineWordsCase> cases = {
      {kFlightsCsv, "which carrier had the longest delay?", "Delta"},
      {kFlightsCsv, "Which origin had the shortest delay", "DFW"},
      {kFlightsCsv, "what carrier had the longest dep delay", "Delta"},
  };
  ExpectHeadlinesHold(user_, cases);
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// Earthquakes with no name column: each is best shown by its place, told apart from the key id
// and from the few kinds of magnitude.
constexpr char kEarthquakesCsv[] =
    "time,mag,magType,place,id,depth\n"
    "2018-02-07T01:26:13Z,2.0,ml,\"4km W of Castaic, CA\",ci3786,26.5\n"
    "2018-02-07T01:13:57Z,1.6,ml,\"2km E of San Marino, CA\",ci3785,9.7\n"
    "2018-02-07T01:01:13Z,4.4,mb,\"11km NE of Aguanga, CA\",ci3784,5.0\n"
    "2018-02-06T23:40:02Z,0.9,md,\"5km N of The Geysers, CA\",nc7301,2.1\n"
    "2018-02-06T22:15:44Z,3.1,ml,\"4km W of Castaic, CA\",ci3783,12.8\n"
    "2018-02-06T21:05:09Z,1.2,md,\"8km S of Cobb, CA\",nc7300,1.4\n";

TEST_F(ExtremeRowTextTest, WhichRowHadTheLargestIsShownByItsOneNameLikeColumn) {
  const int64_t source_id = AddCsv(kEarthquakesCsv, "earthquakes.csv", "earthquakes");
  const struct {
    std::string question;
    std::string says;
  } cases[] = {
      {"which earthquake had the largest magnitude", "Aguanga"},
      {"Which earthquake had the smallest mag?", "Geysers"},
  };
  for (const auto& c : cases) {
    const std::string headline = AskedHeadline(c.question, source_id, user_);
    EXPECT_NE(headline.find(c.says), std::string::npos) << c.question << ": " << headline;
  }
}

}  // namespace
}  // namespace ks::answer
