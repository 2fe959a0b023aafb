// Figures worked out from more than one column of a row: columns added to the measure's own
// ("gold + silver + bronze") or one taken from it ("ended - began", days between two dates).
// Their stored form, the SQL of each engine, the check's limits and the figures DuckDB gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/choices.h"
#include "answer/sql_dialect.h"
#include "answer/sql_writer.h"
#include "base/errors.h"
#include "files/duck/duck.h"

namespace ks::answer {
namespace {

namespace duck = files::duck;

// The added columns must survive the JSON form and Clone in their order, and the taken column must
// survive as a single name.
TEST(RowFigureChoices, KeepsAddedAndTakenColumnsThroughJson) {
  Choices added;
  added.measures = {
      {.name = "medals", .column = "Gold", .agg = "sum", .plus = {"Silver", "Bronze"}}};
  const std::string json = added.Json();
  EXPECT_NE(json.find(R"("plus":["Silver","Bronze"])"), std::string::npos) << json;
  // Compares whole measures, so a field lost on the way through JSON fails here even if "plus"
  // itself is kept.
  EXPECT_EQ(ParseChoices(json).measures, added.measures);
  EXPECT_EQ(added.Clone().measures, added.measures);

  Choices taken;
  taken.measures = {{.column = "Ended", .agg = "max", .less = "Began"}};
  EXPECT_EQ(ParseChoices(taken.Json()).measures.front().less, "Began");

  // A plain measure is stored as before: neither key is written.
  Choices plain;
  plain.measures = {{.name = "gold", .column = "Gold", .agg = "sum"}};
  EXPECT_EQ(plain.Json().find("plus"), std::string::npos);
  EXPECT_EQ(plain.Json().find("less"), std::string::npos);

  // A key of the wrong shape is refused, not ignored: "plus" must be a list and "less" a single
  // string.
  EXPECT_THROW(ParseChoices(R"({"measures": [{"name": "m", "plus": "Silver"}]})"), InvalidArgument);
  EXPECT_THROW(ParseChoices(R"({"measures": [{"name": "m", "less": ["a"]}]})"), InvalidArgument);
}

// Stands in for the column types of a source. Aggregate asks it which columns are dates, which
// need a day difference instead of a plain minus, and which are floating, which need the decimal
// cast on DuckDB. Any other name counts as INTEGER.
const SqlDialect::TypeOf kRowFigureTypes = [](std::string_view column) -> std::string {
  if (column == "Start day" || column == "End day") return "DATE";
  if (column == "Share") return "DOUBLE";
  return "INTEGER";
};

// The sum or difference is worked out per row, inside the aggregate. Written as separate
// aggregates, a row with one part missing would still add its other parts to the total.
TEST(RowFigureSql, WritesTheRowsExpressionInsideTheAggregate) {
  struct Case {
    const char* engine;
    Measure measure;
    std::string sql;
  };
  // The names contain spaces, so each one has to be quoted in the SQL.
  const Measure goals{.column = "Home goals", .agg = "sum", .plus = {"Away goals", "Extra goals"}};
  // The figure is End day minus Start day. The engines take the two in different orders: date_diff
  // on DuckDB and DATEDIFF on SQL Server want the start first, while DATEDIFF on MySQL and the
  // plain minus of Postgres and Oracle want the end first. Swapping them would turn 30 days into
  // -30.
  const Measure days{.column = "End day", .agg = "max", .less = "Start day"};
  // The average is multiplied by 1.0 so that it is taken over non-integer values. Every engine
  // gets the same text for a sum of integer columns; only dates and floating parts make the SQL
  // differ.
  const Case cases[] = {
      {"duckdb", goals, R"(SUM(("Home goals" + "Away goals" + "Extra goals")))"},
      {"postgres", goals, R"(SUM(("Home goals" + "Away goals" + "Extra goals")))"},
      {"mysql", goals, R"(SUM(("Home goals" + "Away goals" + "Extra goals")))"},
      {"mssql", goals, R"(SUM(("Home goals" + "Away goals" + "Extra goals")))"},
      {"oracle", goals, R"(SUM(("Home goals" + "Away goals" + "Extra goals")))"},
      {"duckdb",
       {.column = "Left year", .agg = "avg", .less = "Joined year"},
       R"(AVG(1.0 * ("Left year" - "Joined year")))"},
      {"duckdb", days,
       R"(MAX(date_diff('day', CAST("Start day" AS DATE), CAST("End day" AS DATE))))"},
      {"postgres", days, R"(MAX((CAST("End day" AS DATE) - CAST("Start day" AS DATE))))"},
      {"mysql", days, R"(MAX(DATEDIFF("End day", "Start day")))"},
      {"mssql", days, R"(MAX(DATEDIFF(day, CAST("Start day" AS DATE), CAST("End day" AS DATE))))"},
      {"oracle", days, R"(MAX((TRUNC("End day") - TRUNC("Start day"))))"},
      // A floating part is added up exactly on DuckDB, and the total read back as a double.
      {"duckdb",
       {.column = "Home goals", .agg = "sum", .plus = {"Share"}},
       R"(CAST(SUM(("Home goals" + CAST("Share" AS DECIMAL(38, 10)))) AS DOUBLE))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SqlDialect::For(c.engine).Aggregate(c.measure, kRowFigureTypes), c.sql) << c.engine;
  }
  // Brackets quote the names on SQL Server sources that use them.
  EXPECT_EQ(SqlDialect::For("mssql", "[", "]").Aggregate(goals, kRowFigureTypes),
            "SUM(([Home goals] + [Away goals] + [Extra goals]))");
  // A count has no row value to add to, so the writer itself throws, whether or not Check ran
  // first.
  EXPECT_THROW(
      SqlDialect::For("duckdb").Aggregate({.column = "Gold", .agg = "count", .plus = {"Silver"}}),
      InvalidArgument);
  // A measure either adds columns or takes one away. With both set the writer throws instead of
  // choosing one.
  EXPECT_THROW(SqlDialect::For("duckdb").Aggregate(
                   {.column = "Gold", .agg = "sum", .plus = {"Silver"}, .less = "Bronze"}),
               InvalidArgument);
}

// Describes the games table that the DuckDB test below creates, so the names and types here must
// stay in step with its CREATE TABLE. The check test uses the same vocabulary without a database.
Vocab RowFigureVocab() {
  Vocab vocab;
  vocab.dialect = {.engine = "duckdb"};
  VTable table;
  table.ref = table.name = "games";
  table.rows = 3;
  table.AddColumn({.name = "Nation", .db_type = "VARCHAR", .kind = "text"});
  table.AddColumn({.name = "Gold", .db_type = "INTEGER", .kind = "number"});
  table.AddColumn({.name = "Silver", .db_type = "INTEGER", .kind = "number"});
  table.AddColumn({.name = "Bronze", .db_type = "INTEGER", .kind = "number"});
  table.AddColumn({.name = "Began", .db_type = "DATE", .kind = "date"});
  table.AddColumn({.name = "Ended", .db_type = "DATE", .kind = "date"});
  // Year has the same type and kind as Gold, yet the check refuses to add it up, so a number
  // column alone is not enough to pass.
  table.AddColumn({.name = "Year", .db_type = "INTEGER", .kind = "number"});
  vocab.AddTable(std::move(table));
  return vocab;
}

// Each refused measure breaks one rule, and the expected text is only a part of the message, so
// the rest of the wording may change freely.
TEST(RowFigureCheck, PassesOnlyNumbersAddedOrTwoNumbersOrDatesApart) {
  struct Case {
    Measure measure;
    std::string problem;  // a part of the problems, "" when the choices pass
  };
  // The first case writes "silver" for the column Silver and still passes: names are matched
  // without regard to case.
  const Case cases[] = {
      {{.column = "Gold", .agg = "sum", .plus = {"silver", "Bronze"}}, ""},
      {{.column = "Gold", .agg = "max", .less = "Bronze"}, ""},
      {{.column = "Ended", .agg = "max", .less = "Began"}, ""},
      {{.column = "Gold", .agg = "sum", .plus = {"Medals"}}, "there is no column"},
      {{.column = "Gold", .agg = "sum", .plus = {"Nation"}}, "both must be numbers"},
      {{.column = "Gold", .agg = "sum", .plus = {"Year"}}, "do not add up"},
      {{.column = "Ended", .agg = "max", .less = "Gold"}, "not two numbers or two dates"},
      {{.column = "Gold", .agg = "count", .plus = {"Silver"}}, "only sum, avg, min or max"},
      {{.column = "Gold", .agg = "sum", .per = "Nation", .plus = {"Silver"}}, "no divisor"},
      {{.column = "Gold", .agg = "sum", .plus = {"Silver"}, .less = "Bronze"}, "either adds"},
      {{.column = "*", .agg = "count", .plus = {"Silver"}}, "needs a column"},
  };
  const Vocab vocab = RowFigureVocab();
  for (const Case& c : cases) {
    // Built afresh and not const, because Check takes the choices by reference and may rewrite
    // them.
    Choices choices{.table = "games", .measures = {c.measure}};
    // An empty optional means the choices passed; otherwise what() carries the problems.
    const std::optional<Invalid> invalid = Check(vocab, choices, Calendar{});
    const std::string problems = invalid ? invalid->what() : "";
    if (c.problem.empty()) {
      EXPECT_EQ(problems, "") << choices.Json();
    } else {
      EXPECT_NE(problems.find(c.problem), std::string::npos) << choices.Json() << ": " << problems;
    }
  }
  // No name is given here, so Check has to make one from the columns, in the order they are added.
  Choices named{.table = "games",
                .measures = {{.column = "Gold", .agg = "sum", .plus = {"Silver", "Bronze"}}}};
  ASSERT_FALSE(Check(vocab, named, Calendar{}));
  EXPECT_EQ(named.measures.front().plus, (std::vector<std::string>{"Silver", "Bronze"}));
  EXPECT_NE(named.measures.front().name.find("Gold + silver + bronze"), std::string::npos)
      << named.measures.front().name;
  // Two dates apart give a number of days, and Check sets the format to say so although both
  // columns are dates.
  Choices dated{.table = "games", .measures = {{.column = "Ended", .agg = "max", .less = "Began"}}};
  ASSERT_FALSE(Check(vocab, dated, Calendar{}));
  EXPECT_EQ(dated.measures.front().format, "days");
}

// Returns the cells of all columns in one flat list, row by row and left to right, so a ranking
// row of a name and a figure gives two entries. A NULL becomes the text "NULL", which keeps it
// apart from an empty string.
std::vector<std::string> RowFigureCells(duckdb_connection conn, const std::string& sql) {
  duck::Result result;
  duck::Query(conn, sql, result);
  std::vector<std::string> cells;
  for (idx_t row = 0; row < duckdb_row_count(result.get()); ++row) {
    for (idx_t col = 0; col < duckdb_column_count(result.get()); ++col) {
      // DuckDB allocates this string for the caller, so it is copied into the list before it is
      // freed.
      char* cell = duckdb_value_varchar(result.get(), col, row);
      cells.emplace_back(cell == nullptr ? "NULL" : cell);
      duckdb_free(cell);
    }
  }
  return cells;
}

// The rows give Borvia 3 + 1 + 2 = 6, Cendra 0 + 4 + 1 = 5 and Ardia NULL, because adding NULL to
// a number gives NULL and SUM skips it.
TEST(RowFigureDuck, AddsEachRowsPartsAndLeavesOutARowMissingOne) {
  // Declared before the connection, so it is destroyed after it. The database lives in memory and
  // leaves no file behind.
  duck::Database db(":memory:");
  duck::Connection conn(db);
  // Ardia's bronze is unknown: its row gives no total, never the other two alone.
  duck::Exec(conn.get(),
             "CREATE TABLE games AS SELECT * FROM (VALUES "
             "('Borvia', 3, 1, 2, DATE '2020-01-01', DATE '2020-01-31', 2020), "
             "('Cendra', 0, 4, 1, DATE '2020-03-01', DATE '2020-03-03', 2020), "
             "('Ardia', 9, 0, NULL, DATE '2021-02-27', DATE '2021-03-01', 2021)) "
             "t(Nation, Gold, Silver, Bronze, Began, Ended, Year)");
  const Vocab vocab = RowFigureVocab();
  const Measure medals{
      .name = "medals", .column = "Gold", .agg = "sum", .plus = {"Silver", "Bronze"}};
  // If Ardia's missing bronze were read as 0, its 9 would beat Borvia's 6 and take the single
  // place of this ranking.
  Choices ranked{.table = "games",
                 .measures = {medals},
                 .groupings = {{.column = "Nation"}},
                 .top = Top{.n = 1},
                 .output = "ranking"};
  // Check may fill in or rewrite parts of the choices, so it runs before Generate, and ASSERT
  // stops the test if they are refused.
  ASSERT_FALSE(Check(vocab, ranked, Calendar{}));
  const std::string sql = Generate(ranked, vocab, Calendar{}).sql;
  EXPECT_EQ(RowFigureCells(conn.get(), sql), (std::vector<std::string>{"Borvia", "6"})) << sql;

  // The same measure without a grouping gives one cell: 6 + 5 = 11, with nothing from Ardia's 9
  // gold.
  Choices total{.table = "games", .measures = {medals}, .output = "number"};
  ASSERT_FALSE(Check(vocab, total, Calendar{}));
  EXPECT_EQ(RowFigureCells(conn.get(), Generate(total, vocab, Calendar{}).sql),
            (std::vector<std::string>{"11"}));

  // The spans are 30 days for Borvia and 2 each for Cendra and Ardia, whose dates run across the
  // end of February, so the longest is 30.
  Choices longest{.table = "games",
                  .measures = {{.column = "Ended", .agg = "max", .less = "Began"}},
                  .output = "number"};
  ASSERT_FALSE(Check(vocab, longest, Calendar{}));
  EXPECT_EQ(RowFigureCells(conn.get(), Generate(longest, vocab, Calendar{}).sql),
            (std::vector<std::string>{"30"}));
}

}  // namespace
}  // namespace ks::answer
