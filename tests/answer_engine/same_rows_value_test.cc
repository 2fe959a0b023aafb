// A value said that two columns hold as a cell, nothing saying which one is meant ("the Parks
// Office" both as an agency and as a bureau of its own), asked through the whole road with no
// language model: where both columns hold it on the very same rows, either reading keeps the
// same rows and the question is answered; where they hold it on different rows, it is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// An agency that is its own bureau names the same rows in both columns.
constexpr char kAgencyAccountsCsv[] =
    "Agency,Bureau,Account,2019,2020\n"
    "Parks Office,Parks Office,Gate Fees,90,100\n"
    "Parks Office,Parks Office,Camping Permits,40,50\n"
    "Water Board,Water Board,Meter Charges,280,300\n"
    "Treasury,Mint,Coin Sales,60,70\n"
    "Treasury,Revenue Service,Tax Receipts,850,900\n";

// Health is an agency of two bureaus, one of them called Health as well.
constexpr char kAgencyBureausCsv[] =
    "Agency,Bureau,Account,2019,2020\n"
    "Health,Health,Clinic Fees,10,12\n"
    "Health,Laboratories,Test Fees,20,25\n"
    "Water Board,Water Board,Meter Charges,280,300\n"
    "Treasury,Mint,Coin Sales,60,70\n";

class SameRowsValueTest : public testing::LoadedFilesTest {
 protected:
  SameRowsValueTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(SameRowsValueTest, AnswersWhereBothColumnsHoldTheValueOnTheSameRows) {
  ExpectFirstCells(user_,
                   {
                       {kAgencyAccountsCsv, "total 2020 for the Parks Office", "150"},
                       {kAgencyAccountsCsv, "how many accounts does the Water Board have", "1"},
                       // Columns that differ on its rows: which one is meant is not said.
                       {kAgencyBureausCsv, "total 2020 for Health", ""},
                   });
}

}  // namespace
}  // namespace ks::answer
