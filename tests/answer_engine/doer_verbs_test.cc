// A verb said plainly after the value the rows are kept to, where the column holding that value
// is named for the verb's doer ("how many years did Lou Park manage the team" over Manager): the
// rows are already the value's, so the count is theirs. Negated, or said of a column named for
// another doer, the verb is left unread and the question declined.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kSeasonsCsv[] =
    "Year,League,Record,Manager\n"
    "1947,Sunset League,69-69,Tom Lake\n"
    "1948,Sunset League,77-63,Tom Lake\n"
    "1949,Sunset League,49-75,Lou Park\n"
    "1950,Far West League,75-63,Lou Park\n"
    "1951,Far West League,70-68,Lou Park\n"
    "1952,Far West League,60-80,Cy Moss\n";

class DoerVerbsTest : public testing::LoadedFilesTest {
 protected:
  DoerVerbsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(DoerVerbsTest, APlainVerbOfTheValuesColumnCountsTheValuesRows) {
  ExpectFirstCells(user_, {{kSeasonsCsv, "how many years did lou park manage the team?", "3"},
                           {kSeasonsCsv, "how many seasons did tom lake manage?", "2"},
                           // Not managing is no row of the manager's.
                           {kSeasonsCsv, "how many years did lou park not manage?", ""},
                           // A coach is not what the column holds.
                           {kSeasonsCsv, "how many years did lou park coach the team?", ""}});
}

}  // namespace
}  // namespace ks::answer
