// The figures of text cells of two numbers, run on in-memory DuckDB and on the PostgreSQL and
// MariaDB test servers: each engine must take the same numbers out of the same cells, and give
// NULL for a cell of another shape. SQL Server and Oracle have no server here: their text is
// checked for the pieces each engine needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/score_cells.h"
#include "answer/sql_dialect.h"
#include "answer/sql_engines.h"
#include "base/errors.h"

namespace ks::answer {
namespace {

using testing::Rows;
using testing::TestEngine;

// Every shape a score cell takes, and two cells of other shapes.
constexpr char kCells[] =
    "INSERT INTO scores VALUES (1, '3–1'), (2, 'W 23-2'), (3, '2–1 (a.e.t.)'), "
    "(4, 'L 10 – 24'), (5, '1–1 (4–3 p)'), (6, '0:0'), (7, 'canceled'), (8, '3–1–2'), "
    "(9, 'D 2–2'), (10, 'l 42–34')";

void CreateScores(TestEngine& engine) {
  const SqlDialect dialect =
      SqlDialect::For(engine.Name(), engine.QuoteLeft(), engine.QuoteRight());
  engine.Exec("DROP TABLE IF EXISTS scores");
  engine.Exec(std::string("CREATE TABLE scores (id INT, ") + dialect.Quote("Score") +
              " VARCHAR(40))" + (engine.Name() == "mysql" ? " DEFAULT CHARSET=utf8mb4" : ""));
  engine.Exec(kCells);
}

void RunFigures(TestEngine& engine) {
  CreateScores(engine);
  const SqlDialect dialect =
      SqlDialect::For(engine.Name(), engine.QuoteLeft(), engine.QuoteRight());
  struct Case {
    const char* figure;
    std::vector<std::string> values;  // by id, NULL where the cell is no score
  };
  const Case cases[] = {
      {"first", {"3", "23", "2", "10", "1", "0", "NULL", "NULL", "2", "42"}},
      {"second", {"1", "2", "1", "24", "1", "0", "NULL", "NULL", "2", "34"}},
      {"margin", {"2", "21", "1", "14", "0", "0", "NULL", "NULL", "0", "8"}},
      {"total", {"4", "25", "3", "34", "2", "0", "NULL", "NULL", "4", "76"}},
      {"high", {"3", "23", "2", "24", "1", "0", "NULL", "NULL", "2", "42"}},
      {"low", {"1", "2", "1", "10", "1", "0", "NULL", "NULL", "2", "34"}},
      // The side whose outcome leads the cell: the winner's number of a win, the loser's of a
      // loss, whichever comes first; a cell with no outcome is left out.
      {"own", {"NULL", "23", "NULL", "10", "NULL", "NULL", "NULL", "NULL", "2", "34"}},
      {"other", {"NULL", "2", "NULL", "24", "NULL", "NULL", "NULL", "NULL", "2", "42"}},
  };
  for (const Case& c : cases) {
    const std::string sql =
        "SELECT id, " + PairFigureSql(dialect, "Score", c.figure) + " FROM scores ORDER BY id";
    Rows expected;
    for (size_t at = 0; at < c.values.size(); ++at) {
      expected.push_back({std::to_string(at + 1), c.values[at]});
    }
    EXPECT_EQ(engine.Query(sql), expected) << c.figure << ": " << sql;
  }
  // A condition on a figure keeps the rows it passes and leaves out the cells of no score.
  const std::vector<std::string> conditions = dialect.Conditions(
      {Filter{.column = "Score", .op = ">", .values = {10}, .pair = "margin"}}, nullptr);
  ASSERT_EQ(conditions.size(), 1u);
  EXPECT_EQ(engine.Query("SELECT id FROM scores WHERE " + conditions.front() + " ORDER BY id"),
            (Rows{{"2"}, {"4"}}));
}

TEST(ScoreCellsSql, FiguresOnDuckDB) { RunFigures(*testing::OpenDuckDB()); }
TEST(ScoreCellsSql, FiguresOnPostgres) { RunFigures(*testing::OpenPostgres()); }
TEST(ScoreCellsSql, FiguresOnMariaDB) { RunFigures(*testing::OpenMariaDB()); }

TEST(ScoreCellsSql, WrittenForTheEnginesWithoutAServerHere) {
  struct Case {
    const char* engine;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      // No regular expressions: the dash is found by a pattern of LIKE, the parts cast.
      {"mssql", {"PATINDEX(N'%[-–—:]%'", "TRY_CAST(LEFT(", "LIKE '[WLDTwldt] %'"}},
      // No non-capturing groups: the numbers are the second and fourth group.
      {"oracle",
       {"REGEXP_SUBSTR(\"Score\", '^\\s*([WLDTwldt]\\s+)?", ", 1, 1, NULL, 2)",
        ", 1, 1, NULL, 4)"}},
  };
  for (const Case& c : cases) {
    const std::string sql = PairFigureSql(SqlDialect::For(c.engine), "Score", "margin");
    for (const std::string& piece : c.pieces) {
      EXPECT_NE(sql.find(piece), std::string::npos) << c.engine << ": " << piece << " in " << sql;
    }
  }
  // Oracle refuses a non-capturing group: none may reach its pattern.
  EXPECT_EQ(PairFigureSql(SqlDialect::For("oracle"), "Score", "margin").find("(?:"),
            std::string::npos);
  EXPECT_THROW(PairFigureSql(SqlDialect::For("duckdb"), "Score", "ratio"), InvalidArgument);
}

}  // namespace
}  // namespace ks::answer
