// Which two columns of a table are the two sides of one thing, by their names.
#include "answer/column_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::answer {
namespace {

VTable TableOf(const std::vector<std::string>& text_columns) {
  VTable table;
  table.ref = table.name = "t";
  for (const std::string& name : text_columns) table.AddColumn({.name = name, .kind = "text"});
  table.AddColumn({.name = "count", .kind = "number"});
  return table;
}

TEST(PairOf, NamesTheTwoSidesOfAJourneyOrAGame) {
  const struct {
    std::vector<std::string> columns;
    std::string asked;
    std::string first;  // empty: no pair
    std::string second;
    bool journey = false;
  } cases[] = {
      {{"origin", "destination"}, "destination", "origin", "destination", true},
      {{"ORIGIN_AIRPORT", "DESTINATION_AIRPORT"},
       "ORIGIN_AIRPORT",
       "ORIGIN_AIRPORT",
       "DESTINATION_AIRPORT",
       true},
      {{"from_city", "to_city", "carrier"}, "to_city", "from_city", "to_city", true},
      {{"Departure airport", "Arrival airport"},
       "Departure airport",
       "Departure airport",
       "Arrival airport",
       true},
      {{"home team", "away team"}, "away team", "home team", "away team", false},
      {{"winner", "loser"}, "winner", "winner", "loser", false},
      {{"Champion", "Runner-up", "Venue"}, "Runner-up", "Champion", "Runner-up", false},
      // The words around the pair word differ: no pair.
      {{"origin", "destination_country"}, "origin", "", "", false},
      // Two columns on one side: which one belongs with the other is unsure.
      {{"origin", "origin airport", "destination", "destination airport"},
       "origin",
       "origin",
       "destination",
       true},
      {{"from", "to", "from"}, "to", "", "", false},
      // A name with both words names neither side.
      {{"origin destination", "destination"}, "destination", "", "", false},
      {{"city", "state"}, "city", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const VTable table = TableOf(c.columns);
    const std::optional<ColumnPair> pair = PairOf(table, *table.Column(c.asked));
    if (c.first.empty()) {
      EXPECT_FALSE(pair.has_value());
      continue;
    }
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->first->name, c.first);
    EXPECT_EQ(pair->second->name, c.second);
    EXPECT_EQ(pair->journey, c.journey);
  }
}

}  // namespace
}  // namespace ks::answer
