// A row picked by its place in the file: the SQL writer's query run on a DuckDB table filled in
// the file's order, the check that keeps it to the tables of loaded files, the account of how it
// was read, and its JSON form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/how.h"
#include "answer/sql_writer.h"
#include "base/errors.h"
#include "files/duck/duck.h"
#include "plugin/records.h"

namespace ks::answer {
namespace {

namespace duck = files::duck;

// A race in finishing order, with a team that stands on two rows.
constexpr char kRace[] =
    "CREATE TABLE ds_1_race AS SELECT * FROM (VALUES ('Graham Hill', 'Lotus', 1), "
    "('Chris Amon', 'Ferrari', 2), ('Jacques Laffite', 'Ligier', 3), ('Neel Jani', 'Lotus', 4)) "
    "t(driver, team, pos)";

// The defaults describe a loaded file on DuckDB, the case where a row's place can be used. The
// refusal tests pass the live kind and another engine over the same table.
Vocab RaceVocab(std::string kind = std::string(plugin::kKindFile), std::string engine = "duckdb") {
  Vocab vocab;
  vocab.kind = std::move(kind);
  vocab.dialect = {.engine = std::move(engine), .quote_left = "\"", .quote_right = "\""};
  VTable table;
  // Must equal the table name in kRace and kSeason, since the generated SQL reads from it. The
  // label set next is the name that the account in How shows instead.
  table.ref = table.name = "ds_1_race";
  table.label = "Race";
  table.rows = 4;
  table.AddColumn({.name = "driver", .db_type = "VARCHAR", .kind = "text", .chat = "driver"});
  table.AddColumn({.name = "team", .db_type = "VARCHAR", .kind = "text"});
  table.AddColumn({.name = "pos", .db_type = "INTEGER", .kind = "number"});
  vocab.AddTable(std::move(table));
  return vocab;
}

// Asks for one column of the row or rows at a place. The column inside place finds the named row,
// while shown is the column whose cell is returned; they may differ, as when the team after a
// given driver is wanted.
Choices AtPlace(RowPlace place, std::string shown = "driver", std::vector<Filter> filters = {}) {
  place.from = "user";
  return {.table = "ds_1_race",
          .filters = std::move(filters),
          .columns = {std::move(shown)},
          .row_place = std::move(place),
          .output = "list"};
}

// The cells of the query's first column, in the order returned.
std::vector<std::string> Cells(duckdb_connection conn, const std::string& sql) {
  duck::Result result;
  duck::Query(conn, sql, result);
  std::vector<std::string> cells;
  for (idx_t row = 0; row < duckdb_row_count(result.get()); ++row) {
    char* text = duckdb_value_varchar(result.get(), 0, row);
    // A NULL cell becomes an empty string here, while a query that returns no row gives an empty
    // list, so "no answer" stays distinct from "a blank cell".
    cells.emplace_back(text == nullptr ? "" : text);
    duckdb_free(text);
  }
  return cells;
}

// The rows stand as Hill, Amon, Laffite, Jani. With the Lotus filter only Hill and Jani are kept,
// so the row after Hill becomes Jani. The named row need not be kept itself: beside Amon, who
// drives for Ferrari, the kept neighbours are Hill and Jani.
TEST(RowPlace, PicksTheRowAtItsPlaceInTheFilesOrder) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  // DuckDB gives rows their rowid in the order they are inserted, and the generated SQL compares
  // rowids, so the order of the VALUES list is the file's order in these tests.
  duck::Exec(conn.get(), kRace);
  const Vocab vocab = RaceVocab();
  const Filter lotus{.column = "team", .op = "=", .values = {"Lotus"}};
  struct Case {
    std::string name;
    Choices choices;
    std::vector<std::string> cells;
  } cases[] = {
      {"first", AtPlace({.place = "first"}), {"Graham Hill"}},
      {"last", AtPlace({.place = "last"}), {"Neel Jani"}},
      {"after",
       AtPlace({.place = "after", .column = "driver", .value = "Chris Amon"}),
       {"Jacques Laffite"}},
      {"before",
       AtPlace({.place = "before", .column = "driver", .value = "Jacques Laffite"}),
       {"Chris Amon"}},
      {"another column of the row after",
       AtPlace({.place = "after", .column = "driver", .value = "Graham Hill"}, "team"),
       {"Ferrari"}},
      {"the last row among those kept",
       AtPlace({.place = "last"}, "driver", {lotus}),
       {"Neel Jani"}},
      {"the row after, among the rows kept",
       AtPlace({.place = "after", .column = "driver", .value = "Graham Hill"}, "driver", {lotus}),
       {"Neel Jani"}},
      {"nothing after the last row",
       AtPlace({.place = "after", .column = "driver", .value = "Neel Jani"}),
       {}},
      {"nothing before the first row",
       AtPlace({.place = "before", .column = "driver", .value = "Graham Hill"}),
       {}},
      // Lotus stands on two rows: neither one's neighbour is the answer.
      {"a value on two rows names no row",
       AtPlace({.place = "after", .column = "team", .value = "Lotus"}),
       {}},
      {"a value on no row names no row",
       AtPlace({.place = "before", .column = "driver", .value = "Ayrton Senna"}),
       {}},
      {"both rows beside, in the file's order",
       AtPlace({.place = "beside", .column = "driver", .value = "Jacques Laffite"}),
       {"Chris Amon", "Neel Jani"}},
      {"both rows beside, among the rows kept",
       AtPlace({.place = "beside", .column = "driver", .value = "Chris Amon"}, "driver", {lotus}),
       {"Graham Hill", "Neel Jani"}},
      {"only the row after the first row",
       AtPlace({.place = "beside", .column = "driver", .value = "Graham Hill"}),
       {"Chris Amon"}},
      {"no rows beside a value on two rows",
       AtPlace({.place = "beside", .column = "team", .value = "Lotus"}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Generate is called without Check, so the column names in these choices must already be
    // spelled as in the vocabulary.
    const std::string sql = Generate(c.choices, vocab, Calendar{}).sql;
    EXPECT_EQ(Cells(conn.get(), sql), c.cells) << sql;
  }
}

// Episodes whose titles keep their quotes, as lists copied from pages do.
TEST(RowPlace, PicksTheNeighbourOfAQuotedCellInItsOwnColumn) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  // The double quotes are part of the stored titles. The doubled apostrophe is SQL escaping for a
  // single one, so the third cell reads "Hawai'i Nights" within its quotes.
  duck::Exec(conn.get(),
             "CREATE TABLE ds_1_race AS SELECT * FROM (VALUES ('\"Pilot\"', 'Ann Lee', 1), "
             "('\"Boxing Day\"', 'Tom Ward', 2), ('\"Hawai''i Nights\"', 'Ann Lee', 3)) "
             "t(driver, team, pos)");
  const Vocab vocab = RaceVocab();
  // The value is compared with the whole cell, quotes included: Boxing Day without them names no
  // row and gives no answer. An apostrophe in the value must be escaped by the writer, or the SQL
  // would end its string early.
  const struct {
    std::string name;
    Choices choices;
    std::vector<std::string> cells;
  } cases[] = {
      {"the row after",
       AtPlace({.place = "after", .column = "driver", .value = "\"Boxing Day\""}),
       {"\"Hawai'i Nights\""}},
      {"the row before",
       AtPlace({.place = "before", .column = "driver", .value = "\"Boxing Day\""}),
       {"\"Pilot\""}},
      {"a value with an apostrophe",
       AtPlace({.place = "before", .column = "driver", .value = "\"Hawai'i Nights\""}, "team"),
       {"Tom Ward"}},
      {"the bare value is not the cell",
       AtPlace({.place = "after", .column = "driver", .value = "Boxing Day"}),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sql = Generate(c.choices, vocab, Calendar{}).sql;
    EXPECT_EQ(Cells(conn.get(), sql), c.cells) << sql;
  }
}

// Pins the whole query, because its parts depend on each other. For each row of Chris Amon the
// inner select finds the nearest earlier rowid whose driver is not Chris Amon. IS NOT TRUE also
// keeps rows with a NULL driver, which a plain != would drop.
TEST(RowPlace, WritesTheNeighbourAsARowNumberAfterTheNamedRows) {
  const Query query =
      Generate(AtPlace({.place = "before", .column = "driver", .value = "Chris Amon"}), RaceVocab(),
               Calendar{});
  // HAVING lets an answer through only if each named row has a neighbour, the shown values do not
  // differ, and they are either all blank or all filled. Otherwise the subquery is empty, rowid is
  // compared with NULL and no row matches. Here Amon is rowid 1 and near is 0, so Hill is
  // returned. If no row has the value, the counts are 0 and MIN is NULL, which again matches
  // nothing.
  EXPECT_EQ(query.sql,
            "SELECT driver AS \"driver\"\n"
            "FROM ds_1_race\n"
            "WHERE rowid = (SELECT MIN(beside_rows.near) FROM (SELECT (SELECT MAX(rowid) FROM "
            "ds_1_race\n"
            "    WHERE rowid < named_rows.rowid\n"
            "      AND (driver = 'Chris Amon') IS NOT TRUE) AS near\n"
            "  FROM ds_1_race named_rows WHERE driver = 'Chris Amon') beside_rows\n"
            "  LEFT JOIN ds_1_race shown_rows ON shown_rows.rowid = beside_rows.near\n"
            "  HAVING COUNT(*) = COUNT(beside_rows.near)\n"
            "    AND COUNT(DISTINCT shown_rows.driver) <= 1\n"
            "    AND COUNT(shown_rows.driver) IN (0, COUNT(*)))\n"
            "ORDER BY rowid DESC\n"
            "LIMIT 1");
  EXPECT_EQ(query.columns, std::vector<std::string>{"driver"});
}

// A place is refused twice over: Check reports it as a problem, and Generate throws even if Check
// was skipped.
TEST(RowPlace, IsRefusedWhereNoFileOrderIsKept) {
  Vocab with_rowid = RaceVocab();
  // A column of this name hides DuckDB's built-in rowid, so comparing it would follow the column's
  // data and not the order of the file.
  with_rowid.MutableTables().front().AddColumn({.name = "rowid", .kind = "number"});
  const struct {
    std::string name;
    Vocab vocab;
    Choices choices;
  } cases[] = {
      {"a live database", RaceVocab(std::string(plugin::kKindLive), "postgres"),
       AtPlace({.place = "first"})},
      {"a table with its own rowid column", with_rowid, AtPlace({.place = "first"})},
      {"an unknown place", RaceVocab(), AtPlace({.place = "middle"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(Generate(c.choices, c.vocab, Calendar{}), InvalidArgument);
    // The cases are const and Check takes its choices by reference, so it works on a copy.
    Choices checked = c.choices;
    EXPECT_TRUE(Check(c.vocab, checked, Calendar{}).has_value());
  }
}

TEST(RowPlace, PassesTheCheckOnALoadedFile) {
  Choices choices = AtPlace({.place = "after", .column = "DRIVER", .value = "Chris Amon"});
  EXPECT_FALSE(Check(RaceVocab(), choices, Calendar{}).has_value());
  // The choices said "DRIVER"; Check rewrites the column to the spelling of the vocabulary.
  EXPECT_EQ(choices.row_place->column, "driver");
  Choices both = AtPlace({.place = "beside", .column = "DRIVER", .value = "Chris Amon"});
  EXPECT_FALSE(Check(RaceVocab(), both, Calendar{}).has_value());
  // A place beside a row needs the value that names that row; with only a column it is refused.
  Choices unnamed = AtPlace({.place = "beside", .column = "driver"});
  EXPECT_TRUE(Check(RaceVocab(), unnamed, Calendar{}).has_value());
  // "first" picks a row to list, so it cannot be combined with a measure. Only rows_before and
  // rows_after, tested further down, go with a count.
  Choices counted = AtPlace({.place = "first"});
  counted.measures = {{.name = "laps", .column = "pos", .agg = "sum"}};
  counted.output = "number";
  EXPECT_TRUE(Check(RaceVocab(), counted, Calendar{}).has_value());
}

TEST(RowPlace, SaysTheFilesOrderInTheAccountAndKeepsItInJson) {
  const Vocab vocab = RaceVocab();
  // Points into vocab, which therefore has to stay alive and unchanged while the table is used.
  const VTable* table = vocab.Table("ds_1_race");
  const Choices after = AtPlace({.place = "after", .column = "driver", .value = "Chris Amon"});
  EXPECT_EQ(How(after, &vocab, table, RegionFacts{}),
            "I listed driver from Race, from the row right after the one where driver is "
            "Chris Amon, in the file's order.");
  EXPECT_EQ(How(AtPlace({.place = "beside", .column = "driver", .value = "Chris Amon"}), &vocab,
                table, RegionFacts{}),
            "I listed driver from Race, from the rows right before and right after the one where "
            "driver is Chris Amon, in the file's order.");
  EXPECT_EQ(How(AtPlace({.place = "first"}), &vocab, table, RegionFacts{}),
            "I listed driver from Race, from the first row in the file's order.");
  // The place, column, value and origin must all come back equal from the JSON form.
  EXPECT_EQ(ParseChoices(after.Json()).row_place, after.row_place);
  // "first" has neither a column nor a value, so this holds that a place without them is still
  // written and read back.
  EXPECT_FALSE(ParseChoices(AtPlace({.place = "first"}).Json()).row_place->place.empty());
}

// "How many finished after X": the rows on one side of the named row, counted.
Choices CountedBeside(RowPlace place, std::vector<Filter> filters = {}) {
  place.from = "user";
  // A count over "*" takes no column, so the result is a single cell with the number of rows on
  // that side.
  return {.table = "ds_1_race",
          .measures = {{.column = "*", .agg = "count"}},
          .filters = std::move(filters),
          .row_place = std::move(place),
          .output = "number"};
}

// After Amon come Laffite and Jani, 2 rows; before Laffite come Hill and Amon, also 2. Before Hill
// the count is a row holding 0, not an empty result as in the lists above. With the Lotus filter
// only Jani is left after Hill, giving 1.
TEST(RowPlace, CountsTheRowsOnOneSideOfTheNamedRow) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  duck::Exec(conn.get(), kRace);
  const Vocab vocab = RaceVocab();
  const Filter lotus{.column = "team", .op = "=", .values = {"Lotus"}};
  const struct {
    std::string name;
    Choices choices;
    std::vector<std::string> cells;
  } cases[] = {
      {"after",
       CountedBeside({.place = "rows_after", .column = "driver", .value = "Chris Amon"}),
       {"2"}},
      {"before",
       CountedBeside({.place = "rows_before", .column = "driver", .value = "Jacques Laffite"}),
       {"2"}},
      {"none before the first row",
       CountedBeside({.place = "rows_before", .column = "driver", .value = "Graham Hill"}),
       {"0"}},
      {"only the rows kept",
       CountedBeside({.place = "rows_after", .column = "driver", .value = "Graham Hill"}, {lotus}),
       {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the copy goes through Check. The SQL below is written from the untouched choices, which
    // must work as well.
    Choices checked = c.choices;
    EXPECT_FALSE(Check(vocab, checked, Calendar{}).has_value());
    const std::string sql = Generate(c.choices, vocab, Calendar{}).sql;
    EXPECT_EQ(Cells(conn.get(), sql), c.cells) << sql;
  }
}

// Counting on one side of a row relies on the file's order just as picking a row does, so a live
// source is refused by both Generate and Check.
TEST(RowPlace, CountsBesideANamedRowOnlyInALoadedFileAndSaysSo) {
  const Choices after =
      CountedBeside({.place = "rows_after", .column = "driver", .value = "Chris Amon"});
  const Vocab live = RaceVocab(std::string(plugin::kKindLive), "postgres");
  EXPECT_THROW(Generate(after, live, Calendar{}), InvalidArgument);
  Choices checked = after;
  EXPECT_TRUE(Check(live, checked, Calendar{}).has_value());
  // Without a value there is no row to count from, so Check refuses it even for a loaded file.
  Choices unnamed = CountedBeside({.place = "rows_before", .column = "driver"});
  EXPECT_TRUE(Check(RaceVocab(), unnamed, Calendar{}).has_value());
  const Vocab vocab = RaceVocab();
  EXPECT_EQ(How(after, &vocab, vocab.Table("ds_1_race"), RegionFacts{}),
            "I counted the rows from Race, over the rows after the one where driver is Chris "
            "Amon, in the file's order.");
  EXPECT_EQ(ParseChoices(after.Json()).row_place, after.row_place);
}

// A season's games, where most opponents are met more than once.
constexpr char kSeason[] =
    "CREATE TABLE ds_1_race AS SELECT * FROM (VALUES ('Herons', 'May 3', 1), "
    "('Comets', 'May 10', 2), ('Falcons', 'May 17', 3), ('Otters', 'May 24', 4), "
    "('Otters', 'May 25', 5), ('Herons', 'May 31', 6), ('Comets', 'June 7', 7), "
    "('Falcons', 'June 14', 8), ('Otters', NULL, 9), ('Badgers', NULL, 10)) "
    "t(driver, team, pos)";

// A value on several rows is answered only when each of those rows leads to the same shown cell.
// Comets stands on rows 2 and 7, with Herons before both, so "before Comets" has an answer. Otters
// stands on 4, 5 and 9; the next other drivers are Herons, Herons and Badgers, so "after Otters"
// has none.
TEST(RowPlace, AnswersBesideAValueOnSeveralRowsOnlyWhereTheirNeighboursAgree) {
  duck::Database db(":memory:");
  duck::Connection conn(db);
  // Creates the same table name and columns as kRace, so RaceVocab describes this table too.
  duck::Exec(conn.get(), kSeason);
  const Vocab vocab = RaceVocab();
  // Drops row 3, the first Falcons game. The next kept row after the first Comets is then Otters
  // on row 4, while after the second it is still Falcons on row 8, so the two no longer agree.
  const Filter not_may_17{.column = "team", .op = "!=", .values = {"May 17"}};
  // Agreement is judged on the column shown. After Herons come rows 2 and 7, both Comets, but
  // asked for pos they give 2 and 7, so no answer. After Falcons come rows 4 and 9, whose team
  // cells are May 24 and NULL; a distinct count alone would see one value, which is why blanks are
  // counted separately.
  const struct {
    std::string name;
    Choices choices;
    std::vector<std::string> cells;
  } cases[] = {
      {"both rows of Comets come after Herons",
       AtPlace({.place = "before", .column = "driver", .value = "Comets"}),
       {"Herons"}},
      {"both rows of Herons come before Comets",
       AtPlace({.place = "after", .column = "driver", .value = "Herons"}),
       {"Comets"}},
      {"the rows after Otters differ",
       AtPlace({.place = "after", .column = "driver", .value = "Otters"}),
       {}},
      // The first row of Herons has nothing before it.
      {"one of the rows has no neighbour",
       AtPlace({.place = "before", .column = "driver", .value = "Herons"}),
       {}},
      // Asked for the value's own column, a run of it is passed over: before every row of
      // Otters the nearest other driver is Falcons.
      {"a run of the value",
       AtPlace({.place = "before", .column = "driver", .value = "Otters"}),
       {"Falcons"}},
      // Another column shown: before the second of two rows in a run stands the first, so
      // which one is meant is unsaid.
      {"a run of the value with another column shown",
       AtPlace({.place = "before", .column = "driver", .value = "Otters"}, "team"),
       {}},
      {"the same neighbour shown by a column that differs",
       AtPlace({.place = "after", .column = "driver", .value = "Herons"}, "pos"),
       {}},
      {"a blank cell and a filled one differ",
       AtPlace({.place = "after", .column = "driver", .value = "Falcons"}, "team"),
       {}},
      {"the rows after Comets agree",
       AtPlace({.place = "after", .column = "driver", .value = "Comets"}),
       {"Falcons"}},
      {"among the rows kept they differ",
       AtPlace({.place = "after", .column = "driver", .value = "Comets"}, "driver", {not_may_17}),
       {}},
      {"a value on no row",
       AtPlace({.place = "after", .column = "driver", .value = "Outlaws"}),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sql = Generate(c.choices, vocab, Calendar{}).sql;
    // An empty expected list means the query itself returned no row: the refusal to choose happens
    // in the SQL, not as an error from Generate.
    EXPECT_EQ(Cells(conn.get(), sql), c.cells) << sql;
  }
}

}  // namespace
}  // namespace ks::answer
