// The longest run of rows in a row that the conditions keep, one year apart: the SQL writer's
// query run on a DuckDB table, the check that keeps it to a plain count over a number column,
// and the account of how it was read.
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

// A player's years, out of order in the file, with a year missing (2005) inside a run of Hull.
constexpr char kCareer[] =
    "CREATE TABLE ds_1_career AS SELECT * FROM (VALUES (2003, 'Hull FC', 9), "
    "(2001, 'Leeds', 4), (2002, 'Hull FC', 12), (2004, 'Hull FC', 15), (2006, 'Hull FC', 3), "
    "(2007, 'Hull FC', 11), (2008, 'Leeds', 14), (2009, 'Leeds', 2)) t(yr, team, goals)";

Vocab CareerVocab() {
  VTable table;
  table.ref = table.name = "ds_1_career";
  table.label = "Career";
  table.rows = 8;
  table.AddColumn({.name = "yr", .db_type = "INTEGER", .kind = "number", .chat = "year"});
  table.AddColumn({.name = "team", .db_type = "VARCHAR", .kind = "text", .chat = "team"});
  table.AddColumn({.name = "goals", .db_type = "INTEGER", .kind = "number"});
  table.AddColumn({.name = "club", .db_type = "VARCHAR", .kind = "text"});
  return testing::FileVocabOf(std::move(table));
}

Choices RunOf(std::vector<Filter> filters, std::string order = "yr") {
  return {.table = "ds_1_career",
          .measures = {{.name = "years in a row", .column = "*", .agg = "count"}},
          .filters = std::move(filters),
          .sort = Sort{.column = std::move(order)},
          .output = "longest_run"};
}

std::string OneCell(duckdb_connection conn, const std::string& sql) {
  const std::vector<std::string> cells = testing::FirstCells(conn, sql);
  EXPECT_EQ(cells.size(), 1u) << sql;
  return cells.empty() ? "" : cells.front();
}

TEST(LongestRun, CountsTheLongestRunOfYearsOneApartAmongTheRowsKept) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  duck::Exec(conn.get(), kCareer);
  const Vocab vocab = CareerVocab();
  const struct {
    std::string name;
    Choices choices;
    std::string cell;
  } cases[] = {
      // 2002-2004 beats 2006-2007: the missing 2005 ends a run, and the file's order is not
      // the years' order.
      {"a missing year ends the run", RunOf({{.column = "team", .op = "=", .values = {"Hull FC"}}}),
       "3"},
      {"a bound", RunOf({{.column = "goals", .op = ">", .values = {10}}}), "2"},
      {"a run at the end", RunOf({{.column = "team", .op = "=", .values = {"Leeds"}}}), "2"},
      {"no row kept is no run", RunOf({{.column = "team", .op = "=", .values = {"Wigan"}}}), "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Choices checked = c.choices;
    EXPECT_FALSE(Check(vocab, checked, Calendar{}).has_value());
    EXPECT_EQ(OneCell(conn.get(), Generate(c.choices, vocab, Calendar{}).sql), c.cell);
  }
}

TEST(LongestRun, IsRefusedBesideAnythingButAPlainCountOverANumberColumn) {
  const Vocab vocab = CareerVocab();
  const Filter hull{.column = "team", .op = "=", .values = {"Hull FC"}};
  Choices no_order = RunOf({hull});
  no_order.sort.reset();
  Choices text_order = RunOf({hull}, "club");
  Choices grouped = RunOf({hull});
  grouped.groupings = {{.column = "club"}};
  Choices summed = RunOf({hull});
  summed.measures = {{.column = "goals", .agg = "sum"}};
  for (Choices* choices : {&no_order, &text_order, &grouped, &summed}) {
    EXPECT_TRUE(Check(vocab, *choices, Calendar{}).has_value()) << choices->Json();
  }
}

TEST(LongestRun, SaysItCountedTheRunAndKeepsItsKind) {
  const Vocab vocab = CareerVocab();
  const Choices run = RunOf({{.column = "team", .op = "=", .values = {"Hull FC"}}});
  EXPECT_EQ(How(run, &vocab, vocab.Table("ds_1_career"), RegionFacts{}),
            "I counted the rows from Career, keeping rows where team is Hull FC, in the longest "
            "run of them one year apart.");
  EXPECT_EQ(ParseChoices(run.Json()).output, "longest_run");
}

// A season's games by date, out of order in the file: W W (T) W W W L W. The tie ends the first
// run; the longest is the three from 10-01 to 10-15.
constexpr char kDatedGames[] =
    "CREATE TABLE ds_1_season AS SELECT * FROM (VALUES (DATE '2010-10-08', 'W 9-3'), "
    "(DATE '2010-09-10', 'W 21-14'), (DATE '2010-09-17', 'W 3-0'), (DATE '2010-09-24', 'T 7-7'), "
    "(DATE '2010-10-01', 'W 14-13'), (DATE '2010-10-15', 'W 30-3'), (DATE '2010-10-22', 'L 0-21'), "
    "(DATE '2010-10-29', 'W 17-10')) t(played, result)";

Vocab DatedGamesVocab() {
  VTable table;
  table.ref = table.name = "ds_1_season";
  table.label = "Season";
  table.rows = 8;
  table.AddColumn({.name = "played", .db_type = "DATE", .kind = "date", .chat = "date"});
  table.AddColumn({.name = "result", .db_type = "VARCHAR", .kind = "text", .chat = "result"});
  return testing::FileVocabOf(std::move(table));
}

TEST(LongestRun, CountsTheLongestRunOfRowsNextToEachOtherByDate) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  duck::Exec(conn.get(), kDatedGames);
  const Vocab vocab = DatedGamesVocab();
  const auto run_of = [](std::string letter) {
    Choices choices =
        RunOf({{.column = "result", .op = "starts_with", .values = {letter}}}, "played");
    choices.table = "ds_1_season";
    return choices;
  };
  const struct {
    std::string name;
    Choices choices;
    std::string cell;
  } cases[] = {
      {"a row not kept ends the run", run_of("W"), "3"},
      {"a run of one", run_of("L"), "1"},
      {"no row kept is no run", run_of("D"), "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Choices checked = c.choices;
    EXPECT_FALSE(Check(vocab, checked, Calendar{}).has_value());
    EXPECT_EQ(OneCell(conn.get(), Generate(c.choices, vocab, Calendar{}).sql), c.cell);
  }
  EXPECT_EQ(How(run_of("W"), &vocab, vocab.Table("ds_1_season"), RegionFacts{}),
            "I counted the rows from Season, keeping rows where result starts with W, in the "
            "longest run of them next to each other by date.");
  // Two games on one date have no order between them: no run is told.
  duck::Exec(conn.get(), "INSERT INTO ds_1_season VALUES (DATE '2010-10-15', 'W 1-0')");
  EXPECT_EQ(OneCell(conn.get(), Generate(run_of("W"), vocab, Calendar{}).sql), "");
}

}  // namespace
}  // namespace ks::answer
