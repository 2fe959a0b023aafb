// Wide tables that keep one figure in a column per year ("FY2021", "2019") and no date, asked
// through the whole road with no language model: a year said with an average word is that
// year's average over the rows, and a bound said with the year is on that year's column, the card
// saying the bound was set against the cells as the file writes them. A list whose names stand
// on two rows, where an average per name and one per row differ, is declined.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// A report with a title line, money written with its sign and a Total row at the bottom.
constexpr char kLedgerReportCsv[] =
    "Harbour board - fees by account, FY2020-FY2022 (in thousands)\n"
    "Account,Office,Status,FY2020,FY2021,FY2022\n"
    "Mooring Fees,North,Open,\"$1,200\",\"$1,500\",\"$900\"\n"
    "Pilotage,North,Closed,$300,$0,$450\n"
    "Dredging Levy,South,Open,\"$2,400\",\"$2,100\",\"$2,600\"\n"
    "Crane Hire,South,Open,$50,$75,$80\n"
    "Total,,,\"$3,950\",\"$3,675\",\"$4,030\"\n";

// Years alone as the columns' names.
constexpr char kGrantsCsv[] =
    "Programme,Region,2018,2019,2020\n"
    "Rivers,East,10,12,14\n"
    "Forests,West,20,18,25\n"
    "Coasts,East,5,9,3\n"
    "Moors,West,7,7,8\n";

// Two rows of one name, told apart only by their capitals.
constexpr char kTwiceNamedCsv[] =
    "Account,2020,2021\n"
    "Mooring Fees,100,200\n"
    "MOORING FEES,0,0\n"
    "Pilotage,300,400\n"
    "Crane Hire,50,60\n";

class YearColumnsTest : public testing::LoadedFilesTest {
 protected:
  YearColumnsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(YearColumnsTest, AverageWordTakesTheYearsColumnOverTheRows) {
  ExpectFirstCells(user_, {
                              {kLedgerReportCsv, "average per account in FY2021", "918.75"},
                              {kLedgerReportCsv, "what was the average FY2022?", "1007.5"},
                              {kLedgerReportCsv, "median FY2020", "750.0"},
                              {kGrantsCsv, "average per programme in 2019", "11.5"},
                              // By a column of groups, the average of each group, not of all rows.
                              {kLedgerReportCsv, "average FY2020 by office", "South"},
                              // The same name on two rows: per name or per row is not said.
                              {kTwiceNamedCsv, "average per account in 2021", ""},
                              // Set against an average, the year's figure is a bound, not averaged.
                              {kGrantsCsv, "how many programmes were above average in 2020", ""},
                          });
}

TEST_F(YearColumnsTest, BoundSaidWithTheYearIsOnItsColumn) {
  ExpectFirstCells(
      user_,
      {
          {kLedgerReportCsv, "how many accounts took in more than $1,000 in FY2020", "2"},
          {kLedgerReportCsv, "how many accounts had less than 100 in FY2021", "2"},
          {kLedgerReportCsv, "which accounts brought in over $2,000 in FY2022", "Dredging Levy"},
          {kGrantsCsv, "how many programmes got at least 12 in 2019", "2"},
          // Two bounds with one year: which is on what is not said.
          {kGrantsCsv, "how many programmes had more than 5 and less than 20 in 2018", ""},
          // A year no column keeps.
          {kGrantsCsv, "how many programmes had more than 5 in 2017", ""},
      });
}

TEST_F(YearColumnsTest, CardSaysTheBoundIsInTheFilesOwnUnits) {
  const Card card =
      AskOverCsv(user_, kLedgerReportCsv, "how many accounts took in more than $1,000 in FY2020");
  ASSERT_EQ(card.status, "ok") << card.headline;
  EXPECT_TRUE(std::ranges::any_of(card.notes, [](const std::string& note) {
    return note.find("as the file writes it") != std::string::npos;
  })) << card.headline;
}

}  // namespace
}  // namespace ks::answer
