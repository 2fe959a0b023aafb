// Bounds of whole years over years kept as text, asked through the whole road of a question with
// no language model: "before", "after", "since", "between" and a decade keep the rows whose
// cell's year lies within them, beside dates written out, notes after a year and cells without
// any; a bound that falls inside a cell's span, or a cell whose year is half written, declines.
// Of two such columns, the one the words before the bound name is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Releases whose year is written alone, within a month or a day, or not known.
constexpr char kAlbumsCsv[] =
    "Released,Title,Label\n"
    "1995,Le Jazz Hot,Modern\n"
    "1997,New Swing,Modern\n"
    "January 1999,Mystery,Modern\n"
    "May 1999,Souvenirs,Modern\n"
    "\"October 2000\",Night,Hot Club\n"
    "\"June 15, 2010\",Simple,Hot Club\n"
    "2012 (re-issue),Late,Hot Club\n"
    "Unknown,Lost,Hot Club\n";

// Roles held over spans of years: a bound inside one of them is on neither side.
constexpr char kRolesCsv[] =
    "Year,Show,Role\n"
    "1998,Noorjahan,Noor\n"
    "2001–2002,Kutumb,Gauri\n"
    "2003,Krishna,Shweta\n"
    "2004–08,Kahiin,Ria\n"
    "2009,Dill,Maya\n";

// A year half written ("194?") is before 1970, but not one SQL can read.
constexpr char kPylonsCsv[] =
    "Name,Year built,Town\n"
    "Kaprun,1966,Kaprun\n"
    "Transit,1984,New Orleans\n"
    "Torre,1931,Barcelona\n"
    "Hohtaelli,194?,Zermatt\n"
    "Peak,Early 2012,Zermatt\n";

// Two columns of years: the words said before the bound name the one it is read on.
constexpr char kOfficesCsv[] =
    "#,Minister,Took office,Left office\n"
    "1,Jaafar,1886,July 1890\n"
    "2,Mahbob,June 1920,1922\n"
    "3,Abdullah,September 1923,1928\n"
    "4,Mustapha,\"September 16, 1928\",\"November 23, 1931\"\n"
    "5,Onn,\"June 1, 1947\",\"May 18, 1950\"\n"
    "6,Syed,1952,1955\n";

class YearBoundsTest : public testing::LoadedFilesTest {
 protected:
  YearBoundsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(YearBoundsTest, KeepsTheRowsWhoseCellsYearIsWithinTheBound) {
  const std::vector<FirstCellCase> cases = {
      {kAlbumsCsv, "how many albums were released before 1999?", "2"},
      {kAlbumsCsv, "how many albums were released after 1999?", "3"},
      {kAlbumsCsv, "how many albums were released since 1999?", "5"},
      {kAlbumsCsv, "how many albums were released between 1997 and 2000?", "4"},
      {kAlbumsCsv, "how many albums were released in the 2010s?", "2"},
      {kAlbumsCsv, "how many albums were released prior to the year 2000?", "4"},
      // A bound word before a decade keeps one side of it; "and after" keeps the year onwards.
      {kAlbumsCsv, "how many albums were released before the 2000s?", "4"},
      {kAlbumsCsv, "how many albums were released in 2000 and after?", "3"},
      {kAlbumsCsv, "how many albums were released in or before 1999?", "4"},
      // Setting the years aside asks for the rest of the time, which no bound here keeps.
      {kAlbumsCsv, "how many albums were released other than in 1999?", ""},
      {kRolesCsv, "how many shows before 2001?", "1"},
      {kRolesCsv, "how many shows after 2008?", "1"},
      {kRolesCsv, "how many shows between 2001 and 2008?", "3"},
      // 2001–2002 and 2004–08 are both sides of these bounds.
      {kRolesCsv, "how many shows before 2002?", ""},
      {kRolesCsv, "how many shows since 2005?", ""},
      // One year inside a span: "2004–08" holds no "2005", yet covers it.
      {kRolesCsv, "how many shows in 2005?", ""},
      {kRolesCsv, "how many shows in 2003?", "1"},
      {kPylonsCsv, "how many pylons were built before 1970?", ""},
      {kOfficesCsv, "who is the only minister to take office in the 1800s?", "Jaafar"},
      {kOfficesCsv, "how many ministers took office before 1950?", "5"},
      {kOfficesCsv, "how many ministers left office before 1950?", "4"},
      // Both columns say "office": neither is named apart.
      {kOfficesCsv, "how many ministers were in office before 1950?", ""},
  };
  ExpectFirstCells(user_, cases);
}

}  // namespace
}  // namespace ks::answer
