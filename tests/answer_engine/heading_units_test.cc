// Headings that carry their unit before a bracket restating it in another ("Height ft (m)",
// "Land area km² (sq mi)"), asked through the whole road of a question with no language model:
// the heading answers to its words without the units, and a bound said in the bracket's unit is
// declined rather than set against figures in the other.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kTownshipsCsv[] =
    "Township,\"Land area\nkm\u00B2 (sq mi)\",\"Water area\nkm\u00B2 (sq mi)\"\n"
    "Alta,93 (36),0 (0)\n"
    "Burrton,69 (27),1 (0.4)\n"
    "Empire,95 (37),4 (1.5)\n"
    "Grant,92 (35),2 (0.8)\n";

constexpr char kTallTowersCsv[] =
    "Building,\"Height\nft (m)\",Floors\n"
    "Alder Tower,947 (289),60\n"
    "Birch Plaza,723 (220),44\n"
    "Cedar House,658 (201),41\n"
    "Dale Centre,529 (161),38\n";

class HeadingUnitsTest : public testing::LoadedFilesTest {
 protected:
  HeadingUnitsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(HeadingUnitsTest, TheHeadingAnswersWithoutItsUnitsAndBoundsKeepToTheCellsUnit) {
  ExpectFirstCells(user_, {{kTownshipsCsv, "which township has the most water area?", "Empire"},
                           {kTownshipsCsv, "which township has the smallest land area?", "Burrton"},
                           {kTallTowersCsv, "how many buildings are taller than 700 feet?", "2"},
                           // 210 m is 689 ft: read against the feet, it would count all four.
                           {kTallTowersCsv, "how many buildings are taller than 210 m?", ""},
                           {kTallTowersCsv, "what is the average height in metres?", ""}});
}

}  // namespace
}  // namespace ks::answer
