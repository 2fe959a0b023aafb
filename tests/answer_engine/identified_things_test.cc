// Things a file keeps one identifier each of ("Deal ID", "Asset Tag") counted by their plural,
// asked through the whole road of a question with no language model: "how many deals" counts the
// rows, never adds up a figure named for the deal, while "the largest deal" still reads it.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Ann owns the most deal value, Bo the most deals; three deals are in negotiation.
constexpr char kDealsCsv[] =
    "Deal ID,Owner,Stage,Deal Value\n"
    "D-1001,Ann Lee,Negotiation,5000\n"
    "D-1002,Ann Lee,Proposal,7000\n"
    "D-1003,Bo Diaz,Negotiation,2500\n"
    "D-1004,Bo Diaz,Closed Won,1000\n"
    "D-1005,Bo Diaz,Negotiation,1200\n";

// A register of assets named for the fleet: only the tag column says what a row is.
constexpr char kFleetCsv[] =
    "Asset Tag,Asset Type,Location,Book Value\n"
    "AST-0001,Van,Dallas,12000.50\n"
    "AST-0002,Van,Houston,8000.00\n"
    "AST-0003,Truck,Houston,30500.25\n"
    "AST-0004,Forklift,Austin,4100.00\n";

// Each customer id stands on several orders: customers are not the rows.
constexpr char kRepeatCustomerOrdersCsv[] =
    "Order Date,Customer ID,Amount\n"
    "2024-01-03,C-1,100\n"
    "2024-01-04,C-2,250\n"
    "2024-01-05,C-1,75\n"
    "2024-01-06,C-2,40\n";

class IdentifiedThingsTest : public testing::LoadedFilesTest {
 protected:
  IdentifiedThingsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(IdentifiedThingsTest, PluralOfAnIdentifiedThingCountsTheRows) {
  ExpectFirstCells(user_, {
                              {kDealsCsv, "How many deals are in the negotiation stage?", "3"},
                              {kDealsCsv, "How many deals are there?", "5"},
                              {kDealsCsv, "Which owner has the most deals?", "Bo Diaz"},
                              {kFleetCsv, "How many assets are there?", "4"},
                              {kFleetCsv, "Which location has the most assets?", "Houston"},
                              {kFleetCsv, "How many assets are in Houston?", "2"},
                          });
}

// Said alone, or after "value of" with the plural, the thing names its figure.
TEST_F(IdentifiedThingsTest, SingularOrValueOfStillNamesTheFigure) {
  ExpectFirstCells(
      user_, {
                 {kDealsCsv, "What is the largest deal?", "7000"},
                 {kDealsCsv, "What is the total deal value in the negotiation stage?", "8700"},
                 {kFleetCsv, "What is the total book value of assets in Houston?", "38500.25"},
                 {kDealsCsv, "What is the total value of deals owned by Ann Lee?", "12000"},
                 {kDealsCsv, "What is the value of all negotiation deals?", "8700"},
             });
}

// Customers of repeated ids are told apart, never counted as the four rows.
TEST_F(IdentifiedThingsTest, SharedIdentifierCountsTheThingsApart) {
  ExpectFirstCells(user_, {{kRepeatCustomerOrdersCsv, "How many customers are there?", "2"}});
}

}  // namespace
}  // namespace ks::answer
