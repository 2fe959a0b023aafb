// One place below the top of a ranking: the SQL writer's query run on a DuckDB table (tied
// groups share a place and pass over the next ones), the check that keeps a place to a ranking
// of groups, and the words the card and the account say it with.
#include "answer/ranked_place.h"

#include <absl/strings/str_join.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/duck_vocab_fixture.h"
#include "answer/how.h"
#include "answer/sql_writer.h"
#include "files/duck/duck.h"
#include "plugin/records.h"

namespace ks::answer {
namespace {

namespace duck = files::duck;

// Teams' points over several rows each: Ash 10 and Birch 10 tie at the top, then Cedar 8, Dune 8,
// Elm 5; a row with no team holds the most of all.
constexpr char kPoints[] =
    "CREATE TABLE ds_1_points AS SELECT * FROM (VALUES ('Ash', 6), ('Ash', 4), ('Birch', 10), "
    "('Cedar', 8), ('Dune', 3), ('Dune', 5), ('Elm', 5), (NULL, 40)) t(team, points)";

Vocab PointsVocab() {
  VTable table;
  table.ref = table.name = "ds_1_points";
  table.label = "Points";
  table.rows = 8;
  table.AddColumn({.name = "team", .db_type = "VARCHAR", .kind = "text", .chat = "team"});
  table.AddColumn({.name = "points", .db_type = "INTEGER", .kind = "number", .chat = "points"});
  return testing::FileVocabOf(std::move(table));
}

Choices PlaceOf(int place, bool asc = false) {
  return {.table = "ds_1_points",
          .measures = {{.name = "points", .column = "points", .agg = "sum"}},
          .groupings = {{.column = "team"}},
          .top = Top{.n = 1, .asc = asc, .place = place},
          .output = "ranking"};
}

// The groups the query keeps, in its order, joined by commas.
std::string TeamsKept(duckdb_connection conn, const std::string& sql) {
  return absl::StrJoin(testing::FirstCells(conn, sql), ",");
}

TEST(RankedPlace, KeepsTheGroupsAtThePlaceTiesSharing) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  duck::Exec(conn.get(), kPoints);
  const Vocab vocab = PointsVocab();
  const struct {
    std::string name;
    Choices choices;
    std::string teams;
  } cases[] = {
      {"the top one keeps the tie", PlaceOf(0), "Ash,Birch"},
      // Two tied at the top pass over second place: no group stands there.
      {"a place passed over by a tie above", PlaceOf(2), ""},
      {"the place after a tie", PlaceOf(3), "Cedar,Dune"},
      {"the place after two ties", PlaceOf(5), "Elm"},
      {"from the bottom", PlaceOf(2, true), "Cedar,Dune"},
      {"past the last group", PlaceOf(6), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Choices checked = c.choices;
    EXPECT_FALSE(Check(vocab, checked, Calendar{}).has_value());
    EXPECT_EQ(TeamsKept(conn.get(), Generate(checked, vocab, Calendar{}).sql), c.teams);
  }
}

TEST(RankedPlace, IsRefusedOutsideARankingOfGroupsTopOne) {
  const Vocab vocab = PointsVocab();
  Choices ungrouped = PlaceOf(2);
  ungrouped.groupings.clear();
  ungrouped.output = "number";
  Choices top_three = PlaceOf(2);
  top_three.top->n = 3;
  Choices listed = PlaceOf(2);
  listed.measures.clear();
  listed.groupings.clear();
  listed.columns = {"team"};
  listed.output = "list";
  Choices past_the_cap = PlaceOf(5000);
  for (Choices* choices : {&ungrouped, &top_three, &listed, &past_the_cap}) {
    EXPECT_TRUE(Check(vocab, *choices, Calendar{}).has_value()) << choices->Json();
  }
  // The first place is the top one itself.
  Choices first = PlaceOf(1);
  EXPECT_FALSE(Check(vocab, first, Calendar{}).has_value());
  EXPECT_EQ(first.top->place, 0);
}

TEST(RankedPlace, IsSaidAndKeptWithTheChoices) {
  const Vocab vocab = PointsVocab();
  EXPECT_EQ(RankedPlaceWords(*PlaceOf(2).top), "2nd highest");
  EXPECT_EQ(RankedPlaceWords(*PlaceOf(3, true).top), "3rd lowest");
  EXPECT_EQ(RankedPlaceWords(*PlaceOf(0).top), "");
  EXPECT_EQ(How(PlaceOf(2), &vocab, vocab.Table("ds_1_points"), RegionFacts{}),
            "I added up points from Points, by team, keeping the 2nd highest place, where equal "
            "figures share one.");
  EXPECT_EQ(ParseChoices(PlaceOf(11).Json()).top->place, 11);
}

}  // namespace
}  // namespace ks::answer
