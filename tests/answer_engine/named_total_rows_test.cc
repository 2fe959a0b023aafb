// A list whose rows are named under a "Name" heading, which the load keeps as personal, closing
// with a row of totals: the row is none of the places listed, so a ranking, a sum or a count over
// the list never takes it for one, while the same list with no such row is still added up and
// counted.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kTownsWithTotalCsv[] =
    "Name,Population (2002 census),Population (2011 census),Area (km²)\n"
    "Brasov,\"283,901\",\"253,200\",267.32\n"
    "Codlea,\"24,256\",\"21,708\",132.79\n"
    "Sacele,\"29,967\",\"30,798\",144.59\n"
    "Ghimbav,\"5,100\",\"4,698\",28.08\n"
    "Total,\"343,224\",\"310,404\",572.78\n";

constexpr char kTownsCsv[] =
    "Name,Population (2002 census),Population (2011 census),Area (km²)\n"
    "Brasov,\"283,901\",\"253,200\",267.32\n"
    "Codlea,\"24,256\",\"21,708\",132.79\n"
    "Sacele,\"29,967\",\"30,798\",144.59\n"
    "Ghimbav,\"5,100\",\"4,698\",28.08\n";

class NamedTotalRowsTest : public testing::LoadedFilesTest {
 protected:
  NamedTotalRowsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(NamedTotalRowsTest, TotalRowIsNeverOneOfTheNamedRows) {
  ExpectFirstCells(
      user_,
      {// Taken for a place, "Total" tops the rankings, doubles the area and is counted.
       {kTownsWithTotalCsv, "which locality had the largest area?", ""},
       {kTownsWithTotalCsv, "which locality had the largest population in 2011?", ""},
       {kTownsWithTotalCsv, "what is the total area?", ""},
       {kTownsWithTotalCsv, "how many localities are there?", ""},
       {kTownsCsv, "what is the total area?", "572.78"},
       {kTownsCsv, "how many localities are there?", "4"}});
}

}  // namespace
}  // namespace ks::answer
