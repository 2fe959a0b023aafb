// The noun a question opens with when it asks for the row beside a named one, through the whole
// road of a question with no language model: a noun that names the rows ("which player comes
// after X") shows the next row's label, while a ranking word in its place ("the next shortest
// player after X") steps along heights the file's order does not follow, and is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Listed by shirt number, not by height.
constexpr char kRosterCsv[] =
    "#,Player,Position,Height\n"
    "4,Gary Lodge,Guard,1.85\n"
    "5,Pat Campbell,Guard,1.93\n"
    "6,Grant Gibb,Guard,1.82\n"
    "7,Laurie Cole,Guard,1.87\n"
    "8,Josh Croll,Forward,1.98\n";

class NeighbourKindsTest : public testing::LoadedFilesTest {
 protected:
  NeighbourKindsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(NeighbourKindsTest, OnlyANounOfTheRowsNamesTheirKind) {
  ExpectFirstCells(user_,
                   {{kRosterCsv, "which player comes after pat campbell?", "Grant Gibb"},
                    {kRosterCsv, "what is the next shortest player after pat campbell?", ""},
                    {kRosterCsv, "what is the next tallest player after pat campbell?", ""}});
}

}  // namespace
}  // namespace ks::answer
