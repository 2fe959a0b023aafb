// Two figures each said with a word that adds it up ("total disease and total wounds"), asked
// through the whole road with no language model: the second is never taken as groups of its
// values, which would rank one figure by the other's cells; the question is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Deaths by cause each month: few different values in each column, as a grouping would want.
constexpr char kCauseDeathsCsv[] =
    "month,wounds,disease,other\n"
    "2024-01-01,2,10,1\n"
    "2024-02-01,3,12,1\n"
    "2024-03-01,2,15,2\n"
    "2024-04-01,5,9,1\n";

class TotalsGroupedTest : public testing::LoadedFilesTest {
 protected:
  TotalsGroupedTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(TotalsGroupedTest, FigureSaidAddedUpIsNoGrouping) {
  ExpectFirstCells(user_, {
                              {kCauseDeathsCsv, "total disease and total wounds", ""},
                              {kCauseDeathsCsv, "average wounds and average disease", ""},
                              {kCauseDeathsCsv, "total wounds", "12"},
                          });
}

}  // namespace
}  // namespace ks::answer
