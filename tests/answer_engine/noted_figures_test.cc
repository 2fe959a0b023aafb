// Figures kept as text because a few cells say more than the number, asked through the whole
// road of a question with no language model: a bracket of words after a figure ("2 (5
// broadcasts)") leaves the number before it, and thousands grouped after a leading zero
// ("09,380") are a figure, while a bracket of a bare number on a few cells ("12 (20)") still
// leaves it unclear which number is the figure.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kAwardsCsv[] =
    "Year,Network,\"Viewers\n(millions)\"\n"
    "2005,CBS,18.9\n"
    "2006,NBC,20.2\n"
    "2007,ABC,2 (5 broadcasts)\n"
    "2008,CBS,—\n"
    "2009,NBC,3.5\n"
    "2010,ABC,22.4\n";

constexpr char kGamesCsv[] =
    "Date,Opponent,Attendance\n"
    "15 August,Derby County,\"17,204\"\n"
    "18 August,Coventry City,\"09,380\"\n"
    "22 August,West Ham United,\"08,073\"\n"
    "29 August,Chelsea,\"16,075\"\n"
    "31 August,Arsenal,\"08,745\"\n";

constexpr char kSeasonsCsv[] =
    "Season,Host,Contestants\n"
    "One,Ann,12 (20)\n"
    "Two,Bo,12 (16)\n"
    "Three,Cy,12 (100)\n"
    "Four,Dee,14\n";

class NotedFiguresTest : public testing::LoadedFilesTest {
 protected:
  NotedFiguresTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(NotedFiguresTest, TheNumberBeforeANoteOrAfterALeadingZeroIsTheFigure) {
  ExpectFirstCells(user_,
                   {{kAwardsCsv, "which year had the fewest viewers?", "2007"},
                    {kAwardsCsv, "which year had the most viewers?", "2010"},
                    // The dash is left out, never read as no viewers.
                    {kAwardsCsv, "how many years had less than 19 million viewers?", "3"},
                    {kGamesCsv, "which opponent had the lowest attendance?", "West Ham United"},
                    {kGamesCsv, "which opponent had the highest attendance?", "Derby County"},
                    // Which of the two numbers counts the contestants is not clear.
                    {kSeasonsCsv, "which season had the most contestants?", ""}});
}

}  // namespace
}  // namespace ks::answer
