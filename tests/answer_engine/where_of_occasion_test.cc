// "Where was the next race after X" over a table of races with a column of their names: the noun
// of the occasion names the rows, so "where" asks for the one column of places at the row beside
// X, not for the name shown by the noun. Declined where the noun is no occasion or the table
// keeps two columns of places.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kHeldRacesCsv[] =
    "Round,Race,Circuit,Winner\n"
    "1,Spring 200,Milton Speedway,Ann Vale\n"
    "2,Summer 300,Nazareth Speedway,Bo Lind\n"
    "3,Autumn 400,Elm Park,Cy Park\n"
    "4,Winter 100,Fir Ring,Dee Moss\n";

// A circuit and its town: which place "where" asks for is not known.
constexpr char kRacesWithTownsCsv[] =
    "Round,Race,Circuit,City,Winner\n"
    "1,Spring 200,Milton Speedway,Milton,Ann Vale\n"
    "2,Summer 300,Nazareth Speedway,Nazareth,Bo Lind\n"
    "3,Autumn 400,Elm Park,Elmwood,Cy Park\n";

class WhereOfOccasionTest : public testing::LoadedFilesTest {
 protected:
  WhereOfOccasionTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(WhereOfOccasionTest, WhereOfTheRaceBesideANamedOneIsItsPlace) {
  ExpectFirstCells(user_,
                   {{kHeldRacesCsv, "where was the next race after nazareth speedway?", "Elm Park"},
                    {kHeldRacesCsv, "where was the race before elm park?", "Nazareth Speedway"},
                    {kHeldRacesCsv, "where was the next race after autumn 400?", "Fir Ring"},
                    // A winner is no occasion held anywhere.
                    {kHeldRacesCsv, "where was the next winner after bo lind?", ""},
                    {kRacesWithTownsCsv, "where was the next race after summer 300?", ""}});
}

}  // namespace
}  // namespace ks::answer
