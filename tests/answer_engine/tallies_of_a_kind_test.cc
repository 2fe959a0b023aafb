// Options set against each other on how many of one kind each holds ("were there more nurses
// in 1900 or 1950") over rows that each hold a count of what stands at them, asked through the
// whole road of a question with no language model: the counts are added up, as "how many
// nurses" adds them, never the rows counted, which tie at one row per sex.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kJobsCsv[] =
    "job,sex,year,count\n"
    "Nurse,men,1900,7541\n"
    "Nurse,women,1900,100388\n"
    "Nurse,men,1950,17356\n"
    "Nurse,women,1950,615880\n"
    "Baker,men,1900,70000\n"
    "Baker,women,1900,4598\n"
    "Baker,men,1950,60000\n"
    "Baker,women,1950,2000\n";

class TalliesOfAKindTest : public testing::LoadedFilesTest {
 protected:
  TalliesOfAKindTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(TalliesOfAKindTest, CountsAreAddedUpForEachOption) {
  ExpectFirstCells(user_, {
                              {kJobsCsv, "were there more nurses in 1900 or 1950?", "1950"},
                              {kJobsCsv, "were there fewer bakers in 1900 or 1950?", "1950"},
                              {kJobsCsv, "were there more nurses or bakers in 1900?", "Nurse"},
                          });
}

}  // namespace
}  // namespace ks::answer
