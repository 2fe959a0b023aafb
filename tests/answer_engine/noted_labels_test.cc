// "Who was the first pick" names the row with the lowest pick by the column that labels the rows.
// Where those names are written with a note on the next line ("Cy Moss\n(Lottery bonus pick)"),
// the answer would show the note as part of the name, and the question is declined; plain names
// are answered. Over picks that number the rows in turn, "who" still asks for the player, never
// for the pick's own number.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kNotedDraftCsv[] =
    "Rd,Pick,Player,Position\n"
    "1,1,\"Cy Moss\n(Lottery bonus pick)\",C\n"
    "1,9,Ann Lee,G\n"
    "2,19,Bo Ray,F\n"
    "2,29,Dee Dunn,C\n"
    "3,39,Eli Park,G\n";

constexpr char kPlainDraftCsv[] =
    "Rd,Pick,Player,Position\n"
    "1,1,Cy Moss,C\n"
    "1,9,Ann Lee,G\n"
    "2,19,Bo Ray,F\n"
    "2,29,Dee Dunn,C\n"
    "3,39,Eli Park,G\n";

// Picks 1 to 6 in the file's order.
constexpr char kPicksInTurnCsv[] =
    "Rd,Pick,Player,Position\n"
    "1,1,Cy Moss,C\n"
    "1,2,Ann Lee,G\n"
    "1,3,Bo Ray,F\n"
    "2,4,Dee Dunn,C\n"
    "2,5,Eli Park,G\n"
    "2,6,Fay Lin,F\n";

class NotedLabelsTest : public testing::LoadedFilesTest {
 protected:
  NotedLabelsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(NotedLabelsTest, EdgeOfNumberedRowsIsDeclinedWhereItsNamesCarryNotes) {
  ExpectFirstCells(user_, {{kPlainDraftCsv, "who was the first pick?", "Cy Moss"},
                           {kPlainDraftCsv, "who was the last pick?", "Eli Park"},
                           {kNotedDraftCsv, "who was the first pick?", ""},
                           {kNotedDraftCsv, "who was the last pick?", ""}});
}

TEST_F(NotedLabelsTest, WhoOfPicksNumberedInTurnIsThePlayerNotTheNumber) {
  ExpectFirstCells(user_, {{kPicksInTurnCsv, "who was the first pick?", "Cy Moss"},
                           {kPicksInTurnCsv, "who was the last pick?", "Fay Lin"},
                           {kPicksInTurnCsv, "which position had the first pick?", "C"}});
}

}  // namespace
}  // namespace ks::answer
