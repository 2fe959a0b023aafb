#include "answer/total_rows.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ks::answer {
namespace {

struct LabelCase {
  std::string_view cell;
  std::string_view column;
  bool total;
};

// Every label a total row goes by, and names that only look like one.
TEST(TotalRows, TellsTotalLabelsFromNames) {
  const LabelCase cases[] = {
      {"Total", "", true},
      {"TOTALS", "", true},
      {" Grand total ", "", true},
      {"Overall total", "", true},
      {"Career totals", "", true},
      {"Total batting", "", true},
      {"Overall", "", true},
      {"Sum", "", true},
      {"Total (10 nations)", "Nation", true},
      {"Totals (4 NOCs)", "", true},
      {"40 opponents*", "Opponent", true},
      {"12 home teams", "home_team", true},
      // A number before another word is a name; a count needs its column's name.
      {"3 Doors Down", "Artist", false},
      {"40 opponents", "", false},
      {"1 opponent", "Opponent", false},
      {"Total Eclipse of the Heart", "", false},
      {"Summer", "", false},
      {"(Total)", "", false},
      // "All" among names is a value of its own ("all" attributes, "All" audiences).
      {"All", "", false},
      {"Subtotal row 3", "", false},
      // An election's tallies close its table of results as totals do; parties and people
      // named for voters or votes do not.
      {"Eligible voters", "Party", true},
      {"Registered electors", "Party", true},
      {"Turnout", "Party", true},
      {"Valid votes", "Party", true},
      {"Invalid/blank votes", "Party", true},
      {"Spoilt ballots", "Candidate", true},
      {"Votes cast", "Party", true},
      {"Voters' Party", "Party", false},
      {"Votes for Women", "Party", false},
      {"Valid Ballot Initiative", "Party", false},
  };
  for (const LabelCase& c : cases) {
    EXPECT_EQ(LabelsTotalRow(c.cell, c.column), c.total) << c.cell << " under " << c.column;
  }
}

}  // namespace
}  // namespace ks::answer
