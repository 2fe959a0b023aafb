// Yes or no columns named by a phrase and said of the rows, asked through the whole road with no
// language model: the phrase keeps the rows whose flag is yes, "not" or a plain opposite ("late"
// for on time, "out of" for in) those whose flag is no, a blank being neither and said so on the
// card; words two flags could mean are declined.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// The undelivered shipment has no on-time mark: it is neither on time nor late.
constexpr char kShipmentsCsv[] =
    "Shipment,Carrier,Status,On Time,Cost\n"
    "S1,North,Delivered,Yes,10\n"
    "S2,North,Delivered,No,20\n"
    "S3,South,Delivered,Yes,30\n"
    "S4,South,Delivered,Yes,40\n"
    "S5,South,In Transit,,50\n";

constexpr char kAssetsCsv[] =
    "Asset,Location,In Service,Book Value\n"
    "A1,Dallas,Y,100\n"
    "A2,Dallas,N,200\n"
    "A3,Houston,Y,300\n"
    "A4,Houston,Y,400\n"
    "A5,Houston,N,50\n";

constexpr char kHoursCsv[] =
    "Person,Billable,Hours\n"
    "Ann,Yes,5\n"
    "Bob,No,3\n"
    "Ann,No,2\n"
    "Cy,Yes,4\n";

constexpr char kTwoActiveFlagsCsv[] =
    "Account,Active,Is Active\n"
    "K1,Yes,No\n"
    "K2,No,No\n"
    "K3,Yes,Yes\n";

class FlagPhrasesTest : public testing::LoadedFilesTest {
 protected:
  FlagPhrasesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(FlagPhrasesTest, KeepsTheRowsAFlagPhraseOrItsOppositeSays) {
  ExpectFirstCells(user_, {
                              {kShipmentsCsv, "how many shipments were on time?", "3"},
                              {kShipmentsCsv, "how many shipments were late?", "1"},
                              {kShipmentsCsv, "how many shipments were delivered late?", "1"},
                              {kShipmentsCsv, "how many shipments arrived on time?", "3"},
                              {kAssetsCsv, "how many assets are in service?", "3"},
                              {kAssetsCsv, "how many assets are out of service?", "2"},
                              {kAssetsCsv, "how many assets are not in service?", "2"},
                              {kHoursCsv, "how many hours were not billable?", "5"},
                              {kHoursCsv, "how many hours were billable?", "9"},
                          });
}

TEST_F(FlagPhrasesTest, NegatedFlagWithBlanksKeepsOnlyItsNoRowsAndSaysSo) {
  // The shipment in transit has no mark: it is counted as neither on time nor not.
  const testing::AskedOverCsv asked =
      AnsweredOverCsv(user_, kShipmentsCsv, "how many shipments were not on time?");
  ASSERT_TRUE(asked.card.has_value()) << asked.said;
  EXPECT_EQ(testing::FirstCellText(*asked.card), "1");
  const std::vector<std::string>& notes = asked.card->notes;
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
    return note.find("A blank on time is counted as neither yes nor no") != std::string::npos;
  })) << ::testing::PrintToString(notes);
}

TEST_F(FlagPhrasesTest, DeclinesWordsOfTwoFlags) {
  ExpectFirstCells(user_, {
                              {kTwoActiveFlagsCsv, "how many accounts are active?", ""},
                              {kTwoActiveFlagsCsv, "how many accounts are inactive?", ""},
                          });
}

}  // namespace
}  // namespace ks::answer
