// A participle said of the rows that opens the cells of one column ("ships that were scrapped"
// over Fate "Scrapped in 1972") keeps the rows whose cell opens with it, asked through the whole
// road of a question with no language model. A negated participle, one that opens no cell, one
// that opens cells of two columns or is said further in a cell, and one that opens a note of
// some rows only still decline rather than counting
// every row.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Three ships were scrapped, one sold and one sunk.
constexpr char kShipsCsv[] =
    "Name,Builder,Launched,Fate\n"
    "Wave Baron,Furness,1946,Scrapped in 1972\n"
    "Wave Chief,Harland,1946,Scrapped in 1974\n"
    "Wave Duke,Furness,1944,Sold as oil hulk in 1960\n"
    "Wave Emperor,Harland,1944,Scrapped in 1960\n"
    "Wave Governor,Furness,1945,Sunk by a mine in 1951\n";

// Notes say of two games only that they were played at a neutral ground.
constexpr char kPlayedGamesCsv[] =
    "Date,Opponent,Result,Notes\n"
    "2001-03-01,Rovers,W 2-1,Played at a neutral ground\n"
    "2001-03-08,Athletic,L 0-1,\n"
    "2001-03-15,Harriers,D 1-1,Played at a neutral ground\n"
    "2001-03-22,Wanderers,W 3-0,Abandoned at half time\n";

// One member was elected, another re-elected: the cells opening with "Elected" are not all of
// those elected.
constexpr char kMembersCsv[] =
    "Member,Party,Result\n"
    "Ann Vale,Liberal,Elected in 1990\n"
    "Bo Lind,Labour,Re-elected in 1994\n"
    "Cy Marsh,Liberal,Lost in 1990\n";

// "Sold" opens cells of both Fate and Note.
constexpr char kTwoColumnsCsv[] =
    "Name,Fate,Note\n"
    "Alba,Sold in 1960,Sold twice\n"
    "Brisa,Scrapped in 1970,Refitted\n"
    "Cima,Scrapped in 1971,Renamed\n";

class FateParticiplesTest : public testing::LoadedFilesTest {
 protected:
  FateParticiplesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(FateParticiplesTest, ParticipleOpeningCellsKeepsThoseRows) {
  ExpectFirstCells(user_,
                   {
                       {kShipsCsv, "What were the total number of ships that were scrapped?", "3"},
                       {kShipsCsv, "How many ships were sold?", "1"},
                       {kShipsCsv, "How many ships were sunk?", "1"},
                       {kShipsCsv, "How many ships were not scrapped?", ""},
                       {kShipsCsv, "How many ships were renamed?", ""},
                       {kTwoColumnsCsv, "How many ships were sold?", ""},
                       {kMembersCsv, "How many members were elected?", ""},
                       {kPlayedGamesCsv, "How many games were played?", "4"},
                   });
}

}  // namespace
}  // namespace ks::answer
