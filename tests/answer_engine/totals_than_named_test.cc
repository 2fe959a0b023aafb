// Groups whose total beats a named group's total, over rows of many per name ("which customers
// had more revenue than Acme" over orders), asked through the whole road of a question with no
// language model: the named group's total is looked up and each group kept by its own, or the
// groups so kept counted ("how many customers ..."). A figure
// that does not build up over rows (a price) has no total to set against, and a name on rows of
// different prices is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Totals: Acme 102 revenue, Globex 120, Initech 40; North 14 units, South 9. Acme paid two
// prices.
constexpr char kRegionTotalsCsv[] =
    "order_date,region,customer,units,price,revenue\n"
    "2024-01-05,North,Acme,3,10,30\n"
    "2024-01-09,South,Globex,4,10,40\n"
    "2024-02-11,North,Acme,6,12,72\n"
    "2024-02-19,South,Globex,2,40,80\n"
    "2024-03-02,North,Initech,5,8,40\n"
    "2024-03-15,South,Initech,3,0,0\n";

class TotalsThanNamedTest : public testing::LoadedFilesTest {
 protected:
  TotalsThanNamedTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(TotalsThanNamedTest, KeepsGroupsWhoseTotalBeatsTheNamedOne) {
  ExpectFirstCells(user_,
                   {
                       {kRegionTotalsCsv, "which customers had more revenue than Acme?", "Globex"},
                       {kRegionTotalsCsv, "which customers had less revenue than Acme?", "Initech"},
                       {kRegionTotalsCsv, "which regions sold fewer units than North?", "South"},
                       {kRegionTotalsCsv, "which customers had a higher price than Acme?", ""},
                       {kRegionTotalsCsv, "how many customers had less revenue than Globex?", "2"},
                       // Orders are rows: Initech's two differ in revenue.
                       {kRegionTotalsCsv, "how many orders had more revenue than Initech?", ""},
                   });
}

}  // namespace
}  // namespace ks::answer
