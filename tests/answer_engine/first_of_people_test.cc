// "Who was the first monarch" over a list of people that never says "monarch": the noun names
// what the people listed were, and the first is the one at the start of their order, by the
// table's one year. A noun the table holds, or one of a group or a time, names no one, and two
// at the same edge leave it unsaid which one was first: those questions are declined.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Kings by the year their reign began, listed out of that order; two began in 166.
constexpr char kKingsCsv[] =
    "Year,Name,Relationship\n"
    "128,Gaeru,son of Giru\n"
    "-18,Onjo,founder\n"
    "28,Daru,first son of Onjo\n"
    "166,Chogo,son of Gaeru\n"
    "166,Sogo,son of Gaeru\n";

// Kings of one year each.
constexpr char kReignsCsv[] =
    "Year,Name,Relationship\n"
    "128,Gaeru,son of Giru\n"
    "-18,Onjo,founder\n"
    "28,Daru,first son of Onjo\n"
    "166,Chogo,son of Gaeru\n"
    "214,Gusu,son of Chogo\n";

class FirstOfPeopleTest : public testing::LoadedFilesTest {
 protected:
  FirstOfPeopleTest() : admin_(AddUser("ada", "admin")) {}

  store::User admin_;
};

TEST_F(FirstOfPeopleTest, TakesThePersonAtTheEdgeOfTheOneTime) {
  ExpectFirstCells(admin_, {{kReignsCsv, "who was the first monarch?", "Onjo"},
                            {kReignsCsv, "who is the last king?", "Gusu"}});
}

TEST_F(FirstOfPeopleTest, DeclinesANounThatNamesNoOneListedOrATie) {
  ExpectFirstCells(admin_, {// Said in a cell, the noun picks some of the rows.
                            {kReignsCsv, "who was the first founder?", ""},
                            // Nouns of groups and of times name no one listed.
                            {kReignsCsv, "who was the first country?", ""},
                            {kReignsCsv, "who was the first year?", ""},
                            // A kind of person only some of them may be.
                            {kReignsCsv, "who was the first woman?", ""},
                            // Two began their reigns in the last year.
                            {kKingsCsv, "who was the last king?", ""}});
}

}  // namespace
}  // namespace ks::answer
