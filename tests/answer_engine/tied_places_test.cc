// Places with tie marks asked through the whole road of a question with no language model: a
// tied place stands at its number ("T2" finished 2nd), cells without a place are left out, and
// a figure of places nobody asked how to take is declined rather than averaged, while the place
// of one row is shown as its cell.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kOpenCsv[] =
    "Place,Player,Country,Money ($)\n"
    "1,Ann Vale,Scotland,\"144,000\"\n"
    "T2,Bo Lind,Sweden,\"70,400\"\n"
    "T2,Cy Park,Korea,\"70,400\"\n"
    "4,Dee Moss,Scotland,\"38,000\"\n"
    "T5,Eli Hart,Sweden,\"29,000\"\n"
    "T5,Fay Lund,Scotland,\"29,000\"\n"
    "7,Gus Roe,Korea,\"21,000\"\n"
    "CUT,Hal Ives,Sweden,0\n";

constexpr char kTerminalsCsv[] =
    "Terminal,Airline,Gates\n"
    "T1,Northwind,12\n"
    "T2,Blue Lake,8\n"
    "T3,Sky Arc,15\n"
    "4,Coastal,6\n";

class TiedPlacesTest : public testing::LoadedFilesTest {
 protected:
  TiedPlacesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(TiedPlacesTest, TiedPlacesStandAtTheirNumber) {
  ExpectFirstCells(user_, {{kOpenCsv, "who finished 2nd?", "Bo Lind"},
                           {kOpenCsv, "how many players finished above 5th?", "4"},
                           // A bound in dollars is on the money, not on the places.
                           {kOpenCsv, "how many players won at least $30,000?", "4"},
                           {kOpenCsv, "which country had the most players place?", ""},
                           // The place of one row is its cell as written, tie mark and all.
                           {kOpenCsv, "what place did Bo Lind finish?", "T2"},
                           {kOpenCsv, "what was Eli Hart's place?", "T5"},
                           // Codes written like tied places are not places where no name says so.
                           {kTerminalsCsv, "which terminal is 2nd?", ""}});
}

}  // namespace
}  // namespace ks::answer
