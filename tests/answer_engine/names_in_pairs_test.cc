// A count of a name's rows over a column whose other cells pair the name with another ("Rocca and
// Cochisse"), asked with no language model: the rows of the name alone may not be all it won, so
// the count is declined; a name never paired, or a column with no pairs, is counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kPairedCsv[] =
    "Wager,Winner,Loser\n"
    "Hair,Cochisse,Robles\n"
    "Hair,Cochisse,Victoria\n"
    "Hair,Calavera,Cochisse\n"
    "Hairs,Rocca and Cochisse,Ruso and Nazi\n"
    "Hair,Calavera,Robles\n";

constexpr char kSinglesCsv[] =
    "Wager,Winner,Loser\n"
    "Hair,Cochisse,Robles\n"
    "Hair,Cochisse,Victoria\n"
    "Hair,Calavera,Cochisse\n"
    "Hair,Calavera,Robles\n";

class NamesInPairsTest : public testing::LoadedFilesTest {
 protected:
  NamesInPairsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(NamesInPairsTest, DeclinesCountingANameItsColumnAlsoPairs) {
  const std::vector<FirstCellCase> cases = {
      {kPairedCsv, "how many matches did cochisse win?", ""},
      {kPairedCsv, "how many matches did calavera win?", "2"},
      {kSinglesCsv, "how many matches did cochisse win?", "2"},
  };
  ExpectFirstCells(user_, cases);
}

}  // namespace
}  // namespace ks::answer
