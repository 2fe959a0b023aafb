// Rows kept by a word held inside their names ("how many kings were named George" over George I
// and George II), asked through the whole road of a question with no model: the names are
// matched as whole words.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Kings and queens, three of them George and one Georgiana, whose name holds "George" but not as
// a word.
constexpr char kRulersCsv[] =
    "name,start,end\n"
    "Elizabeth,1565,1603\n"
    "James I,1603,1625\n"
    "Charles I,1625,1649\n"
    "Cromwell,1649,1660\n"
    "James II,1685,1688\n"
    "Anne,1702,1714\n"
    "George I,1714,1727\n"
    "George II,1727,1760\n"
    "George III,1760,1820\n"
    "Georgiana,1820,1830\n"
    "Victoria,1837,1901\n"
    "Edward VII,1901,1910\n";

class NamesAndMomentsTest : public testing::LoadedFilesTest {
 protected:
  NamesAndMomentsTest() : user_(AddUser("ann", "user")) {}
  store::User user_;
};

TEST_F(NamesAndMomentsTest, KeepsTheRowsWhoseNameHoldsTheWordSaid) {
  ExpectFirstCells(user_, {
                              {kRulersCsv, "how many rulers were named George", "3"},
                              {kRulersCsv, "how many rulers were called James?", "2"},
                              // Part of a word names nobody.
                              {kRulersCsv, "how many rulers were named Geor", ""},
                          });
}

}  // namespace
}  // namespace ks::answer
